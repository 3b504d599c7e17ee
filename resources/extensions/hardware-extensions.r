# Registrations of the hardware modules resident in the program: the name of
# each is its registration string, bound to the module's main by the
# registration's name. The data is never run.

# The serial Button Box: input device, timer, output device, the action
# "BBoxOut" and its setup dialog.
resource 'QorX' 10103 "BBox(BBox:IDEV,TIMR,ODEV,ACTN,DCOD)"
  hex 0000
end

# The USB Button Box: input device, timer, output device, the action
# "USBBBoxComm" and its setup dialog.
resource 'QorX' 10123 "USBBBox(UBBx:IDEV,TIMR,ODEV,ACTN,DCOD)"
  hex 0000
end
