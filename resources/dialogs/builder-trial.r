# The trial-type window (src/builder_layout/trial/TrialWindow.cpp): 1 the
# name, 2 the focus item over the icon list, time-lines and vertical bar,
# 3 attributes, 4 the time-lines, 5 the icon list, 6 and 14 the scroll
# bars' places, 7 whole trial, 8/9 the view's start and end, 10-13 and
# 18-20, 23-25, 27 the info box (11 start, 13 duration, 19 duration text,
# 23 link kind, 24 the event linked to, 25 shown for an unscheduled event,
# 27 duration kind), 15/16 zoom in and out, 17 the palette magnet, 21 the
# drawn texts (the duration unit among them, in 20's place, so 20 itself
# has none), 26 factors, 28 the tool strip, 30 the view's span, 31
# preview. Items 22 and 29 have no role.
resource 'DLOG' 721 "Trial Type"
  bounds 60 60 400 620
  proc 8
  visible false
  goAway true
  refCon 0
  items 721
  title "Trial Type"
end

resource 'DITL' 721 "Trial Type"
  #  kind      top left bottom right
  1  edit      8   60  24  300  ""
  2  user      40  63  256 552
  3  button    6   320 26  410  "Attributes"
  4  user      40  152 240 537
  5  user      40  63  240 153
  6  user      40  536 240 552
  7  user      241 537 257 553
  8  user      24  148 38  208
  9  static    24  498 38  538  ""  disabled
  10 user      264 8   332 552  disabled
  11 edit      272 120 288 180  ""
  12 static    272 16  288 112  "Start:"  disabled
  13 edit      300 120 316 180  ""
  14 user      240 152 256 537
  15 user      242 111 258 127
  16 user      242 89  258 105
  17 user      22  8   38  24
  18 static    272 186 288 230  "ms"  disabled
  19 user      300 350 316 540
  20 static    300 186 316 230  ""  disabled
  21 user      4   30  20  46  disabled
  22 static    0   0   0   0    ""  disabled
  23 user      272 240 288 340
  24 user      272 350 288 460
  25 static    272 120 288 230  "Not scheduled"  disabled
  26 button    6   420 26  490  "Factors"
  27 user      300 240 316 340
  28 user      40  8   256 58
  29 static    0   0   0   0    ""  disabled
  30 user      24  300 38  390
  31 button    6   496 26  552  "Preview"
end

# The link kind of an event's onset: item n is the link code n; items 2
# and 3 open the event-name menus 240 and 241.
resource 'MENU' 400
  title "Start"
  item "From trial start"
  item "After start of" submenu 240
  item "After end of" submenu 241
  item "Not scheduled"
end
