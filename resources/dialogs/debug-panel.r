# The debug panel's items, which replace the message dialog's own when
# the icon is Control-clicked: the program's icon (4), the counters text
# (5), the message's four buttons where they were, and the panel's
# buttons 11 to 24. Items 8 to 10 are kept empty so the numbers match.
resource 'DITL' 127 "Debug Panel"
  #  kind     top left bottom right
  1  button   170 360 190 430 "OK"
  2  button   170 135 190 205 "Exit"
  3  static   10  52  26  430 "Program counters" disabled
  4  user     10  10  42  42
  5  user     28  52  84  430  disabled
  6  button   170 285 190 355 "Cancel"
  7  button   170 210 190 280 "Other"
  8  static   0   0   0   0   "" disabled
  9  static   0   0   0   0   "" disabled
  10 static   0   0   0   0   "" disabled
  11 button   92  10  112 68  "Purge"
  12 button   92  70  112 128 "Test File"
  13 button   92  130 112 188 "Lists"
  14 button   92  190 112 248 "Tokens"
  15 button   92  250 112 308 "Markers"
  16 button   92  310 112 368 "Patch"
  17 button   92  370 112 428 "Refs"
  18 button   118 10  138 68  "Memory"
  19 button   118 70  138 128 "Code"
  20 button   118 130 138 188 "-"
  21 button   118 190 138 248 "Blocks"
  22 button   118 250 138 308 "All Time"
  23 button   118 310 138 368 "Start"
  24 button   118 370 138 428 "End"
end

# The panel's icon item draws the program's colour icon, 'cicn' 128
# (resources/about/about-icons.r).
