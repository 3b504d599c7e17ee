# The serial Button Box's data record (bbox_states, six bytes): the event's
# state, the one field printed, then its time.
resource 'dfld' 10104 "BBox Data Template"
  field "BBoxState" "Integer"
  field "BBoxTime" "Long_Integer"
end
