# The factor window (src/builder_factors/factor/FactorWindow.cpp): 1 edit
# the selected value (default), 2 the kind icon and the items drawn with it,
# 4 the name, 5 the attributes (one row, scrolled sideways by the bar at
# 17), 6 the levels (weights from 111 pixels in, scrolled by the bar at 16),
# 11/12 the weight field placed over a row, 13 the access pop-up, 15 the
# matrix (18 its keyboard focus), 19 new level, 21/22 markers of the last
# width and height, 26/28 the status pair with its label 27, 29 the column
# marks, 30 the selected level's factors, 31 new attribute, 32 the single
# list factor's field type. 9/14 show for factors only, 23 for single list
# factors, 24/25 for list kinds; 20 stays hidden.
resource 'DLOG' 727 "Factor"
  bounds 60 60 440 580
  proc 8
  visible false
  goAway true
  refCon 0
  items 727
  title "Factor"
end

resource 'DITL' 727 "Factor"
  #  kind      top left bottom right
  1  button    350 410 370 510  "Edit Value"
  2  user      8   8   40  40   disabled
  3  static    44  180 60  300  "Attributes"  disabled
  4  edit      16  90  32  510  ""
  5  user      64  180 100 494
  6  user      126 10  330 176
  7  static    108 10  124 110  "Levels"  disabled
  8  static    16  46  32  86   "Name:"  disabled
  9  static    334 10  350 176  "Levels are entries"  disabled
  10 static    0   0   0   0    ""  disabled
  11 user      0   0   0   0    disabled
  12 edit      0   0   0   0    ""
  13 user      44  50  60  176
  14 static    0   0   0   0    ""  disabled
  15 user      126 180 330 494
  16 user      126 494 330 510
  17 user      330 180 346 494
  18 user      126 180 330 494
  19 button    84  10  104 100  "New Level"
  20 button    0   0   0   0    "Add"
  21 static    0   520 1   521  ""  disabled
  22 static    380 0   381 1    ""  disabled
  23 static    44  180 60  400  "One list of values"  disabled
  24 static    334 10  350 176  "Items of the factor"  disabled
  25 static    108 120 124 170  "Weight"  disabled
  26 user      352 100 368 220
  27 static    352 50  368 96   "Value:"  disabled
  28 user      352 224 368 340
  29 user      104 180 122 494
  30 button    84  110 104 176  "Factors"
  31 button    40  400 60  510  "New Attribute"
  32 user      64  180 84  400
end

# The file factor window (src/builder_factors/factor/FileFactorWindow.cpp):
# 1 the fields (rows 20 high, dragged to reorder), 2 the kind icon and the
# items drawn with it, 4 the name, 5 the list file's name, 6 choose the
# file, 8 the place of the columns label, 10 open the file in the editor,
# 11 show the factor as a matrix, 12 new field, 13/14 markers of the last
# width and height, 15/16 the access order. No default button.
resource 'DLOG' 747 "File Factor"
  bounds 60 60 350 480
  proc 8
  visible false
  goAway true
  refCon 0
  items 747
  title "File Factor"
end

resource 'DITL' 747 "File Factor"
  #  kind      top left bottom right
  1  user      84  10  250 300
  2  user      8   8   40  40   disabled
  3  static    16  46  32  86   "Name:"  disabled
  4  edit      16  90  32  410  ""
  5  user      44  90  60  410  disabled
  6  button    42  10  62  84   "File..."
  7  static    0   0   0   0    ""  disabled
  8  static    62  90  80  300  ""  disabled
  9  static    0   0   0   0    ""  disabled
  10 button    84  310 104 410  "Edit File"
  11 button    110 310 130 410  "As Matrix"
  12 button    136 310 156 410  "New Field"
  13 static    0   420 1   421  ""  disabled
  14 static    290 0   291 1    ""  disabled
  15 static    260 10  276 60   "Order:"  disabled
  16 user      258 64  278 230
end
