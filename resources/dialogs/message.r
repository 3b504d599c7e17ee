# The message dialog: the header (^1), the message (^0), an icon, the tag
# (^2) plain or starred, and up to four buttons, each hidden unless asked
# for. It is shown only once its items are set up, so it starts invisible.
# The debugger button lies beyond the right edge: only its key reaches it.
resource 'DLOG' 128 "Message"
  bounds 60 60 260 500
  proc 1
  visible false
  goAway false
  refCon 0
  items 128
  title ""
  position alertPositionMainScreen
end

resource 'DITL' 128 "Message"
  #  kind     top left bottom right
  1  button   170 360 190 430  "OK"
  2  button   170 135 190 205  "Exit"
  3  static   32  52  140 430  "^0"  disabled
  4  user     10  10  42  42
  5  static   10  52  28  430  "^1"  disabled
  6  button   170 285 190 355  "Cancel"
  7  button   170 210 190 280  "Other"
  8  static   146 88  162 300  "^2"  disabled
  9  static   146 52  162 85   "Tag:" disabled
  10 button   170 450 190 500  "Debug"
  11 static   146 88  162 300  "*^2" disabled
end
