# Output device manager messages: the string-constant list ODEV_MGR_MESSAGES, 'STR#' 15.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: ODMFE - no module answered; the device ID and message code characters
# slot 1: ODSE - header of output device state errors
# slot 2: ODCTFU - impossible step up
# slot 3: ODCTFD - impossible step down
# slot 4: ODWSFI - state error: initialise
# slot 5: ODWSFC - state error: close
# slot 6: ODWSFD - state error: disconnect
# slot 7: ODWSFS - state error: suspend
# slot 8: ODWSFR - state error: resume
# slot 9: ODUOS - name of the missing output device

resource 'STR#' 15 "Output device manager messages"
  "The output device '%c%c%c%c' did not answer the message '%c%c%c%c'."  # 0 ODMFE
  "Output Device State Error"  # 1 ODSE
  "An output device can't be raised from its present state."  # 2 ODCTFU
  "An output device can't be lowered from its present state."  # 3 ODCTFD
  "An output device was initialised in a wrong state."  # 4 ODWSFI
  "An output device was closed in a wrong state."  # 5 ODWSFC
  "An output device was disconnected in a wrong state."  # 6 ODWSFD
  "An output device was suspended in a wrong state."  # 7 ODWSFS
  "An output device was resumed in a wrong state."  # 8 ODWSFR
  "NULL"  # 9 ODUOS
end
