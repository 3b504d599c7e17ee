# The run window (534), its range dialog (535) and the console (508). The
# item numbers are what the code relies on; item 10 of the run window is
# a spare that nothing uses.
resource 'DLOG' 534 "Run Window"
  bounds 60 340 320 670
  proc 4
  visible false
  goAway true
  refCon 0
  items 534
  title "Run"
end

resource 'DITL' 534 "Run Window"
  #   kind      top  left bottom right
  1   button    230  250  250    320  "Run"
  2   radio     110  10   128    96   "Run"
  3   radio     132  10   150    96   "Practice"
  4   checkbox  160  10   178    160  "Check run"
  5   static    50   10   100    320  "" disabled
  6   edit      111  100  127    150  "1"
  7   checkbox  110  170  128    320  "Precompile"
  8   button    230  170  250    240  "Reset"
  9   checkbox  128  170  146    320  "Reset after run"
  10  static    0    0    0      0    "" disabled
  11  checkbox  146  170  164    320  "Monitor"
  12  checkbox  164  184  182    320  "Step"
  13  checkbox  182  170  200    320  "List events"
  14  edit      133  100  149    150  "1"
  15  button    230  90   250    160  "Range…"
  16  user      111  100  127    150
  17  user      133  100  149    150
  18  user      8    10   46     320  disabled
  19  checkbox  178  24   196    166  "Load stimuli"
  20  checkbox  200  170  218    320  "Statistics"
  21  checkbox  196  10   214    160  "Force count"
end

resource 'DLOG' 535 "Run Range"
  bounds 100 200 250 480
  proc 1
  visible false
  refCon 0
  items 535
  title "Run Range"
end

resource 'DITL' 535 "Run Range"
  #   kind      top  left bottom right
  1   button    116  190  136    270  "Run"
  2   button    116  100  136    180  "Cancel"
  3   static    10   10   26     270  "Run the trials from"
  4   static    36   10   52     80   "first:"
  5   static    60   10   76     80   "last:"
  6   edit      36   90   52     150  ""
  7   edit      60   90   76     150  ""
  8   static    36   160  52     240  "last run:"
  9   static    60   160  76     240  "compiled:"
  10  static    36   240  52     275  "-" disabled
  11  static    60   240  76     275  "0" disabled
  12  user      0    0    0      0    disabled
end

resource 'DLOG' 508 "Console"
  bounds 40 4 290 334
  proc 4
  visible false
  goAway true
  refCon 0
  items 508
  title "Console"
end

resource 'DITL' 508 "Console"
  #   kind      top  left bottom right
  1   static    8    10   24     90   "Experiment:"
  2   user      6    92   26     316
  3   user      4    4    30     326  disabled
  4   button    200  10   220    70   "Quit"
  5   button    200  80   220    140  "Run"
  6   user      56   10   192    320
  7   user      34   10   52     320
  8   button    200  150  220    220  "Practice"
  9   button    200  230  220    320  "Run Window"
  10  user      228  300  244    316  disabled
  11  button    226  10   244    80   "View"
  12  user      226  10   244    80   disabled
end
