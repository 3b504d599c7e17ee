# The Positions editor's controls window (src/attributes/ports): 1 OK,
# 2 Cancel, 3 add a port, 4 add points, 5 delete, 6 the ring drawn round
# OK, 7 the ports and 8 the points (lists), 11 and 12 the name columns of
# their rows (their height is the row height), 13 and 14 the "Display"
# check columns, 15 and 16 the labels over them, 17 make current, 18 the
# alignment point. Items 9 and 10 are unused. It floats over the
# experiment window, so it has a drag bar; the editor places it.
resource 'DLOG' 9111 "Positions Controls"
  bounds 40 6 426 276
  proc 4
  visible false
  goAway false
  refCon 0
  items 9111
  title "Positions"
end

resource 'DITL' 9111 "Positions Controls"
  #  kind      top left bottom right
  1  button    356 190 376 260  "OK"
  2  button    356 106 376 176  "Cancel"
  3  button    296 10  316 90   "Add Port…"
  4  button    296 95  316 175  "Add Points…"
  5  button    296 180 316 260  "Delete"
  6  user      356 190 376 260  disabled
  7  user      22  10  142 260
  8  user      166 10  286 260
  9  user      0   0   0   0    disabled
  10 user      0   0   0   0    disabled
  11 user      22  30  38  245  disabled
  12 user      166 30  182 245  disabled
  13 user      22  10  38  30   disabled
  14 user      166 10  182 30   disabled
  15 user      4   8   20  60   disabled
  16 user      148 8   164 60   disabled
  17 button    324 10  344 130  "Make Current"
  18 button    324 140 344 260  "Alignment…"
end

# The port window (src/attributes/ports/PortWindows.cpp): 1 OK, 2 Cancel,
# 4 width, 5 height, 6 and 7 the position, 8 thickness (number fields),
# 10 and 11 the position modes and 15 the shape (pop-ups, all three drawn
# by item 15's procedure), 16 the name to edit, 17 the name of a locked
# port, 20 the ring round OK. The rest are labels.
resource 'DLOG' 9113 "Positions Port"
  bounds 80 320 310 630
  proc 4
  visible false
  goAway false
  refCon 0
  items 9113
  title "Port"
end

resource 'DITL' 9113 "Positions Port"
  1  button    196 220 216 290  "OK"
  2  button    196 140 216 210  "Cancel"
  3  static    42  10  58  85   "Width:"  disabled
  4  edit      42  90  58  140  ""
  5  edit      66  90  82  140  ""
  6  edit      90  90  106 140  ""
  7  edit      114 90  130 140  ""
  8  edit      138 90  154 140  ""
  9  static    66  10  82  85   "Height:"  disabled
  10 user      88  150 108 290
  11 user      112 150 132 290
  12 static    90  10  106 85   "Across:"  disabled
  13 static    114 10  130 85   "Down:"  disabled
  14 static    138 10  154 85   "Thickness:"  disabled
  15 user      162 150 182 290
  16 edit      12  90  28  290  ""
  17 static    12  90  28  290  ""  disabled
  18 static    12  10  28  85   "Name:"  disabled
  19 static    164 90  180 145  "Shape:"  disabled
  20 user      196 220 216 290  disabled
end

# The point window: 1 OK, 2 Cancel, 3 and 14 measured in the port (across,
# down), 6 and 7 the position, 8 and 9 its modes, 12 and 13 the
# alignments (pop-ups, all four drawn by item 9's procedure), 10 and 11
# the alignments' labels, 16 follows the port (alignment points), 17 the
# name to edit, 18 a locked point's name, 20 the owning port's name, 21
# the ring round OK.
resource 'DLOG' 9114 "Positions Point"
  bounds 80 320 330 650
  proc 4
  visible false
  goAway false
  refCon 0
  items 9114
  title "Point"
end

resource 'DITL' 9114 "Positions Point"
  1  button    216 240 236 310  "OK"
  2  button    216 160 236 230  "Cancel"
  3  checkbox  60  200 76  320  "In the port"
  4  static    60  10  76  85   "Across:"  disabled
  5  static    84  10  100 85   "Down:"  disabled
  6  edit      60  90  76  140  ""
  7  edit      84  90  100 140  ""
  8  user      112 90  132 200
  9  user      136 90  156 200
  10 static    164 10  180 85   "Align:"  disabled
  11 static    188 10  204 85   ""  disabled
  12 user      162 90  182 200
  13 user      186 90  206 200
  14 checkbox  84  200 100 320  "In the port"
  15 static    114 10  130 85   "Modes:"  disabled
  16 checkbox  164 210 180 320  "Follows the port"
  17 edit      12  90  28  310  ""
  18 static    12  90  28  310  ""  disabled
  19 static    12  10  28  85   "Name:"  disabled
  20 static    36  90  52  310  ""  disabled
  21 user      216 240 236 310  disabled
end

# The add dialog: 1 OK, 2 Cancel, 4 the set of points (a pop-up of menu
# 715), 6 the inset with its labels 5 and 7, 9 the count on a circle with
# its label 8, 10 the name with its label 11, 12 the ring round OK.
resource 'DLOG' 9115 "Positions New"
  bounds 120 300 290 600
  proc 1
  visible false
  goAway false
  refCon 0
  items 9115
  title "New"
end

resource 'DITL' 9115 "Positions New"
  1  button    136 210 156 280  "OK"
  2  button    136 130 156 200  "Cancel"
  3  static    14  10  30  60   "Add:"  disabled
  4  user      12  70  32  220
  5  static    44  10  60  60   "Inset:"  disabled
  6  edit      44  70  60  110  ""
  7  static    44  116 60  140  "%"  disabled
  8  static    72  10  88  150  "Points on the circle:"  disabled
  9  edit      72  160 88  200  ""
  10 edit      104 70  120 280  ""
  11 static    104 10  120 60   "Name:"  disabled
  12 user      136 210 156 280  disabled
end

# The mouse condition editor (src/attributes/mouse): 1 OK, 2 Cancel, 3 the
# ring round OK, 4 Click, 5 Move and 8 In (check boxes), 6 and 7 the Click
# and Move pictures (both drawn by item 6's procedure), 9 the port text, a
# click on which chooses the port.
resource 'DLOG' 9122 "Mouse"
  bounds 120 160 300 480
  proc 1
  visible false
  goAway false
  refCon 0
  items 9122
  title "Mouse"
end

resource 'DITL' 9122 "Mouse"
  1  button    146 240 166 310  "OK"
  2  button    146 160 166 230  "Cancel"
  3  user      146 240 166 310  disabled
  4  checkbox  20  60  38  150  "Click"
  5  checkbox  62  60  80  150  "Move"
  6  user      12  14  48  50
  7  user      54  14  90  50
  8  checkbox  104 14  122 60   "In"
  9  user      102 64  124 310
end
