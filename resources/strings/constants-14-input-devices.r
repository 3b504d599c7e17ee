# Input device manager messages: the string-constant list IDEV_MGR_MESSAGES, 'STR#' 14.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: IDE - header of input device errors
# slot 1: IDSE - header of input device state errors
# slot 2: IDCTFU - impossible step up
# slot 3: IDCTFD - impossible step down
# slot 4: IDVIDN - registration name of the variable-condition device
# slot 5: IDUTFI - no such extension; the name
# slot 6: IDNAI - protocol code missing; the name
# slot 7: IDUTCI - connect failed; the name
# slot 8: IDDHT - record-type name of a device; the device name
# slot 9: IDWSD - disconnect in a wrong state
# slot 10: IDNSI - mask operation on an unconnected type

resource 'STR#' 14 "Input device manager messages"
  "Input Device Error"  # 0 IDE
  "Input Device State Error"  # 1 IDSE
  "An input device can't be raised from its present state."  # 2 IDCTFU
  "An input device can't be lowered from its present state."  # 3 IDCTFD
  "When"  # 4 IDVIDN
  "Unable to find the input device \"%.100s\"."  # 5 IDUTFI
  "The input device \"%.100s\" lacks a needed entry point."  # 6 IDNAI
  "Unable to connect the input device \"%.100s\"."  # 7 IDUTCI
  "%s Data"  # 8 IDDHT
  "An input device was disconnected while still in use."  # 9 IDWSD
  "That input device is not connected."  # 10 IDNSI
end
