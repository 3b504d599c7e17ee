# The USB Button Box's data record (usb_bbox_states, six bytes): the
# event's state, the one field printed, then its time.
resource 'dfld' 10124 "USBBBox Data Template"
  field "USBBBoxState" "Integer"
  field "USBBBoxTime" "Long_Integer"
end
