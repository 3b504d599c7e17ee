# The five options dialogs. The program depends on the item numbers only:
# 1 OK, 2 Cancel, and the items each dialog's code names. Separator lines
# are drawn along the top edge of the listed items (thin disabled statics),
# all by the drawing procedure of one user item.

resource 'DLOG' 550 "General Options"
  bounds 60 60 470 540
  proc 5
  visible false
  items 550
  title "General Options"
  position alertPositionMainScreen
end

resource 'DITL' 550 "General Options"
  #  kind      top left bottom right
  1  button    378 390 398 466  "OK"
  2  button    378 300 398 376  "Cancel"
  3  static    8   14  24  466  "General options"  disabled
  4  checkbox  30  14  48  466  "Open this script or project at start"
  5  user      54  14  56  466  disabled
  6  checkbox  60  14  78  180  "Save automatically"
  7  radio     60  190 78  300  "when idle"
  8  radio     60  310 78  466  "at closing and runs"
  9  static    84  14  85  466  ""  disabled
  10 checkbox  90  14  108 466  "A click that brings a window forward acts too"
  11 static    114 14  115 466  ""  disabled
  12 checkbox  120 14  138 466  "Progress displays run in the background"
  13 static    144 14  145 466  ""  disabled
  14 static    150 14  166 120  "Warnings:"  disabled
  15 radio     150 120 168 200  "all"
  16 radio     150 290 168 370  "some"
  17 radio     150 380 168 466  "few"
  18 static    172 120 188 466  "Fewer warnings: fewer questions,"  disabled
  19 static    188 120 204 466  "but mistakes may go unnoticed."  disabled
  20 static    204 120 220 466  ""  disabled
  21 static    220 120 236 466  ""  disabled
  22 radio     150 205 168 285  "most"
  23 static    240 14  241 466  ""  disabled
  24 static    246 14  262 120  "Design mode:"  disabled
  25 static    266 14  282 120  "Path names:"  disabled
  26 radio     246 120 264 200  "on"
  27 static    264 14  265 466  ""  disabled
  28 radio     246 205 264 285  "off"
  29 radio     286 120 304 466  "from the script's folder, then the project's"
  30 radio     306 120 324 466  "from the project's folder"
  31 radio     326 120 344 466  "from the application's folder"
  32 radio     346 120 364 466  "full paths only"
end

resource 'DLOG' 551 "Experiment Options"
  bounds 60 60 300 480
  proc 5
  visible false
  items 551
  title "Experiment Options"
end

resource 'DITL' 551 "Experiment Options"
  1  button    208 330 228 406  "OK"
  2  button    208 240 228 316  "Cancel"
  3  static    8   14  24  406  "Experiment options"  disabled
  4  static    32  14  48  160  "Default data file:"  disabled
  5  edit      32  165 48  400  ""
  6  radio     60  14  78  200  "Text compiled file"
  7  radio     60  210 78  406  "Binary compiled file"
  8  user      86  14  88  406  disabled
  9  checkbox  92  14  110 406  "Trial counts may be overridden"
  10 checkbox  112 14  130 406  "Compiled files keep their experiment information"
  11 checkbox  132 14  150 406  "Compiled files find names on their own volume"
  12 static    158 14  159 406  ""  disabled
  13 checkbox  164 14  182 406  "Progress shows the trial count"
end

resource 'DLOG' 552 "Editor Options"
  bounds 60 60 420 520
  proc 5
  visible false
  items 552
  title "Editor Options"
  position alertPositionMainScreen
end

resource 'DITL' 552 "Editor Options"
  1  button    328 370 348 446  "OK"
  2  button    328 280 348 356  "Cancel"
  3  static    8   14  24  446  "Editor options"  disabled
  4  checkbox  30  14  48  446  "The current script's window is live"
  5  checkbox  50  14  68  446  "Live scrolling"
  6  user      74  14  76  446  disabled
  7  checkbox  80  14  98  220  "Searches wrap around"
  8  checkbox  80  230 98  446  "Match whole words"
  9  checkbox  100 14  118 446  "Ignore case"
  10 static    124 14  125 446  ""  disabled
  11 checkbox  130 14  148 446  "Switch to the editor after errors"
  12 static    154 14  155 446  ""  disabled
  13 checkbox  160 14  178 220  "Auto-indent"
  14 checkbox  160 230 178 446  "Sort markers alphabetically"
  15 static    184 14  185 446  ""  disabled
  16 static    190 14  206 300  "Seconds of typing before idle work:"  disabled
  17 edit      190 310 206 360  ""
  18 static    212 14  213 446  ""  disabled
  19 static    218 14  234 446  "Lines:"  disabled
  20 checkbox  238 14  256 446  "Lines run on past the window's edge"
  21 static    262 14  263 446  ""  disabled
  22 checkbox  268 14  286 446  "Standard editor keys"
  23 static    292 14  293 446  ""  disabled
end

resource 'DLOG' 553 "Builder Options"
  bounds 60 60 440 520
  proc 5
  visible false
  items 553
  title "Builder Options"
  position alertPositionMainScreen
end

resource 'DITL' 553 "Builder Options"
  1  button    348 370 368 446  "OK"
  2  button    348 280 368 356  "Cancel"
  3  static    8   14  24  446  "Builder options"  disabled
  4  checkbox  30  14  48  446  "Builder on"
  5  user      54  14  56  446  disabled
  6  checkbox  60  14  78  446  "Ask for the names of new objects"
  7  static    80  14  96  446  ""  disabled
  8  checkbox  100 14  118 446  "Fixed trash can"
  9  static    120 14  136 446  ""  disabled
  10 checkbox  140 14  158 446  "Use the palette"
  11 checkbox  160 14  178 446  "Vertical layout"
  12 static    180 14  196 446  ""  disabled
  13 static    196 14  212 446  ""  disabled
  14 static    212 14  228 446  ""  disabled
  15 static    232 14  248 250  "Time step:"  disabled
  16 edit      232 260 248 310  ""
  17 static    252 14  268 446  ""  disabled
  18 static    268 14  284 446  ""  disabled
  19 static    288 14  304 250  "Pause before a name changes:"  disabled
  20 edit      288 260 304 310  ""
  21 static    304 14  320 446  ""  disabled
  22 static    320 14  322 446  ""  disabled
  23 checkbox  322 14  340 220  "Switch to connections"
  24 static    322 220 340 230  ""  disabled
  25 checkbox  322 230 340 446  "Quick changes"
end

resource 'DLOG' 554 "Graphic Options"
  bounds 60 60 220 440
  proc 5
  visible false
  items 554
  title "Graphic Options"
  position alertPositionMainScreen
end

resource 'DITL' 554 "Graphic Options"
  1  button    128 290 148 366  "OK"
  2  button    128 200 148 276  "Cancel"
  3  static    8   14  24  366  "Graphic options"  disabled
  4  static    88  14  89  366  ""  disabled
  5  checkbox  30  14  48  366  "Remember window places"
  6  user      54  14  56  366  disabled
  7  checkbox  60  14  78  366  "Animated start-up"
  8  checkbox  94  14  112 366  "Block-style icons"
end
