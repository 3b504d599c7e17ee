# The about box (507) and the splash (506). The program uses items 4 (the
# credits), 7 (the logo area, its top-left at the window's), 9 (the label),
# 12 (one animation step) and 14 (the extension icons); the rest are text.
resource 'DLOG' 507 "About Mentova"
  bounds 60 60 360 580
  proc 4
  visible false
  goAway true
  refCon 0
  items 507
  title "About Mentova"
  position noAutoCenter
end

resource 'DITL' 507 "About Mentova"
  #  kind     top left bottom right
  1  static   226 10  242 250  "Version ^0"        disabled
  2  static   276 10  292 190  "Experiments in psychology" disabled
  3  static   0   0   0   0    ""                  disabled
  4  user     10  270 290 510
  5  static   0   0   0   0    ""                  disabled
  6  static   0   0   0   0    ""                  disabled
  7  picture  0   0   218 243  128                 disabled
  8  static   0   0   0   0    ""                  disabled
  9  picture  190 10  220 250  129                 disabled
  10 static   0   0   0   0    ""                  disabled
  11 static   0   0   0   0    ""                  disabled
  12 button   274 200 292 260  "Step"
  13 static   0   0   0   0    ""                  disabled
  14 user     250 10  266 250
end

resource 'DLOG' 506 "Mentova Splash"
  bounds 60 60 310 320
  proc 2
  visible false
  goAway false
  refCon 0
  items 506
  title ""
  position noAutoCenter
end

resource 'DITL' 506 "Mentova Splash"
  #  kind     top left bottom right
  1  static   226 10  242 250  "Version ^0"        disabled
  2  static   0   0   0   0    ""                  disabled
  3  static   0   0   0   0    ""                  disabled
  4  user     0   0   0   0                        disabled
  5  static   0   0   0   0    ""                  disabled
  6  static   0   0   0   0    ""                  disabled
  7  picture  0   0   218 243  128                 disabled
  8  static   0   0   0   0    ""                  disabled
  9  picture  190 10  220 250  129                 disabled
  10 static   0   0   0   0    ""                  disabled
  11 static   0   0   0   0    ""                  disabled
  12 button   0   0   0   0    "Step"
  13 static   0   0   0   0    ""                  disabled
  14 user     0   0   0   0
end
