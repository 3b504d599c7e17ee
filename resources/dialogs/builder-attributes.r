# The builder's attribute dialogs (src/builder_core/attributes). The code
# relies on the item numbers given in each block.

# "Entry Link", the entry browser: 1 OK, 2 the entries (a list), 3 the
# path pop-up, 4 to the top level, 5 open the selected entry, 6 Cancel,
# 7 up one level, 8 part of a list (hidden unless offered), 9 the value.
resource 'DLOG' 735 "Entry Link"
  bounds 60 60 370 470
  proc 1
  visible false
  items 735
  title "Link to Entry"
end

resource 'DITL' 735 "Entry Link"
  #  kind      top left bottom right
  1  button    276 324 296 400  "OK"
  2  user      40  10  200 240
  3  user      10  10  30  240
  4  button    40  250 60  400  "Global"
  5  button    70  250 90  400  "Open"
  6  button    276 238 296 314  "Cancel"
  7  button    100 250 120 400  "Up"
  8  button    130 250 150 400  "Part of List…"
  9  user      208 10  266 400
end

# "List Part": 1 OK, 2 Cancel, 3 the part-type pop-up, 4 the entry (a
# clickable box), 7, 12 and 14 the numbers; the labels 8, 11 and 13 go
# with a sublist, 5 and 9 with a column, 6 and 10 with a row; 15 takes
# the whole entry.
resource 'DLOG' 736 "List Part"
  bounds 80 80 270 420
  proc 1
  visible false
  items 736
  title "Part of a List"
end

resource 'DITL' 736 "List Part"
  #  kind      top left bottom right
  1  button    156 254 176 330  "OK"
  2  button    156 168 176 244  "Cancel"
  3  user      10  10  30  160
  4  user      40  10  58  330
  5  static    70  10  86  110  "Column:"  disabled
  6  static    70  10  86  110  "Row:"  disabled
  7  edit      70  116 86  170  ""
  8  static    70  10  86  110  "From:"  disabled
  9  static    96  10  112 110  "Columns:"  disabled
  10 static    96  10  112 110  "Columns:"  disabled
  11 static    96  10  112 110  "To:"  disabled
  12 edit      96  116 112 170  ""
  13 static    122 10  138 110  "Step:"  disabled
  14 edit      122 116 138 170  ""
  15 button    156 10  176 130  "Whole Entry"
end

# "Vary By", the link dialog: 1 OK, 2 Cancel, 4 and 14 the factor pop-up's
# labels, 5 the factor pop-up (its user item draws every pop-up), 6 the
# attribute pop-up's label, 7 the attribute pop-up, 9 the value box,
# 10 the source's name, 11 its icon, 12 the attribute pop-up's second
# part, 13 open the factor, 15 the factor pop-up's second part.
resource 'DLOG' 729 "Vary By"
  bounds 70 70 250 470
  proc 1
  visible false
  items 729
  title "Vary by"
end

resource 'DITL' 729 "Vary By"
  #  kind      top left bottom right
  1  button    146 314 166 390  "OK"
  2  button    146 228 166 304  "Cancel"
  3  static    0   0   0   0    ""  disabled
  4  static    12  36  28  100  "Factor:"  disabled
  5  user      10  104 30  260
  6  static    44  36  60  100  "Attribute:"  disabled
  7  user      42  104 62  260
  8  static    0   0   0   0    ""  disabled
  9  user      74  104 92  390
  10 static    12  36  28  260  ""  disabled
  11 user      12  12  28  28   disabled
  12 user      42  268 62  390
  13 button    106 104 126 200  "Open Factor"
  14 static    106 12  122 100  ""  disabled
  15 user      10  268 30  390
end

# "Attribute Type": 1 OK, 2 Cancel, 3 the name's label, 4 the type
# pop-up's label for event types, 5 the type pop-up (its user item draws
# every pop-up), 6 the attribute pop-up's label, 7 the attribute pop-up,
# 8 the set pop-up's label, 10 the name, 11 the fixed name, 13 the set
# pop-up, 14 and 15 the labels for action types and their parameters.
resource 'DLOG' 730 "Attribute Type"
  bounds 80 80 260 440
  proc 1
  visible false
  items 730
  title ""
end

resource 'DITL' 730 "Attribute Type"
  #  kind      top left bottom right
  1  button    146 270 166 346  "OK"
  2  button    146 184 166 260  "Cancel"
  3  static    12  12  28  110  "Name:"  disabled
  4  static    76  12  92  110  "Event type:"  disabled
  5  user      74  114 94  346
  6  static    108 12  124 110  "Attribute:"  disabled
  7  user      106 114 126 346
  8  static    44  12  60  110  "Copy from:"  disabled
  9  static    0   0   0   0    ""  disabled
  10 edit      12  116 28  344  ""
  11 static    12  116 28  344  ""  disabled
  12 static    0   0   0   0    ""  disabled
  13 user      42  114 62  346
  14 static    76  12  92  110  "Action type:"  disabled
  15 static    108 12  124 110  "Parameter:"  disabled
end

# "Attributes", the attributes window of an object or action: 2 the name
# (editable), 3/4 the type label and pop-up of general windows, 5 the object or type icon, 6
# the rows, 7 the value box moved over a row, 8 the name (fixed), 9/10
# the type label and pop-up of event windows, 11 the type icon of general
# windows, 12 Add, 13 Delete, 14/15 anchors at the bottom and right
# edges (14's user item draws the icons and pop-ups, as it is never
# hidden), 17/18 the status pop-up pair's templates (18 and 19 start the
# value box without and with a second menu), 20/21 the sets of general
# windows, 22/23 those of event windows, 24/25 the typing field over a
# row and its backplane, 26/27 two sets as radio buttons, 32/33 follow
# Delete for the windows that reuse this one.
resource 'DLOG' 724 "Attributes"
  bounds 60 60 360 520
  proc 8
  visible false
  goAway true
  items 724
  title "Attributes"
end

resource 'DITL' 724 "Attributes"
  #  kind      top left bottom right
  1  static    0   0   0   0    ""  disabled
  2  edit      14  56  30  360  ""
  3  static    44  56  60  100  "Type:"  disabled
  4  user      42  104 62  360
  5  user      8   12  40  44   disabled
  6  user      96  0   285 460
  7  user      0   0   14  100  disabled
  8  static    14  56  30  360  ""  disabled
  9  static    44  56  60  140  "Event Type:"  disabled
  10 user      42  144 62  400
  11 user      44  370 60  386  disabled
  12 button    68  310 88  376  "Add"
  13 button    68  384 88  450  "Delete"
  14 user      300 0   301 1    disabled
  15 user      0   460 1   461  disabled
  16 static    0   0   0   0    ""  disabled
  17 user      0   105 20  230  disabled
  18 user      0   235 20  335  disabled
  19 user      0   341 20  345  disabled
  20 static    70  12  86  46   "Set:"  disabled
  21 user      68  50  88  240
  22 user      68  50  88  240
  23 static    70  12  86  46   "Set:"  disabled
  24 user      0   0   16  100  disabled
  25 edit      0   0   16  100  ""
  26 radio     70  12  86  120  ""
  27 radio     70  124 86  240  ""
  28 static    0   0   0   0    ""  disabled
  29 static    0   0   0   0    ""  disabled
  30 static    0   0   0   0    ""  disabled
  31 static    0   0   0   0    ""  disabled
  32 static    0   0   0   0    ""  disabled
  33 static    0   0   0   0    ""  disabled
end
