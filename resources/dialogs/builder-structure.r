# The block window (src/builder_layout/structure/BlockWindow.cpp): 2 the
# name, 3 open the selected trial type, 5/22 run by count or duration, 6 the
# count, 7/8 fixed or scalable, 10 the trial-type list (weights from 166
# pixels in), 11 hidden at opening, 12 attributes, 14 the duration, 15 the
# access pop-up (also draws 16, 25, 26, 27), 16 the kind icon, 17/18 the
# weight editor placed over a row, 19 factors, 20 new trial type, 21
# preview, 24 "secs", 25/26/27 the greyed doubles of 6/14/24, 28 criteria.
resource 'DLOG' 726 "Block"
  bounds 60 60 360 410
  proc 8
  visible false
  goAway true
  refCon 0
  items 726
  title "Block"
end

resource 'DITL' 726 "Block"
  #  kind      top left bottom right
  1  static    10  10  26  56   "Name:"  disabled
  2  edit      10  60  26  340  ""
  3  button    268 260 288 340  "Open"
  4  static    40  50  56  98   "Order:"  disabled
  5  radio     70  10  86  92   "Count:"
  6  edit      70  98  86  138  ""
  7  radio     70  148 86  204  "Fixed"
  8  radio     70  208 86  288  "Scalable"
  9  static    116 10  132 120  "Trial types"  disabled
  10 user      134 10  290 250
  11 static    296 10  312 250  ""  disabled
  12 button    160 260 180 340  "Attributes"
  13 static    116 176 132 240  "Weight"  disabled
  14 edit      92  98  108 138  ""
  15 user      38  100 58  250
  16 user      34  10  66  42   disabled
  17 user      0   0   20  60   disabled
  18 edit      2   2   18  58   ""
  19 button    186 260 206 340  "Factors"
  20 button    134 260 154 340  "New"
  21 button    212 260 232 340  "Preview"
  22 radio     92  10  108 92   "Duration:"
  23 static    0   0   0   0    ""  disabled
  24 static    92  144 108 184  "secs"  disabled
  25 user      70  98  86  138  disabled
  26 user      92  98  108 138  disabled
  27 user      92  144 108 184  disabled
  28 button    238 260 258 340  "Criteria"
end

# The block-list window (src/builder_layout/structure/BlockListWindow.cpp):
# 3 the owner's name, 4 the block list (second column from 180 pixels in),
# 5 the access label shown with 6, the access pop-up, 10 open the selected
# block, 12 the kind icon, 15 attributes, 17 the count, 18/19 fixed or
# scalable, 21 the scale, 22 new block, 23 factors, 24 criteria. Items
# without a role are empty statics.
resource 'DLOG' 723 "Block List"
  bounds 60 60 360 530
  proc 8
  visible false
  goAway true
  refCon 0
  items 723
  title "Blocks"
end

resource 'DITL' 723 "Block List"
  #  kind      top left bottom right
  1  static    10  10  26  56   "Name:"  disabled
  2  static    0   0   0   0    ""  disabled
  3  edit      10  60  26  460  ""
  4  user      110 10  290 350
  5  static    40  50  56  98   "Order:"  disabled
  6  user      38  100 58  250
  7  static    70  10  86  60   "Count:"  disabled
  8  static    70  260 86  310  "Scale:"  disabled
  9  static    92  10  108 120  "Blocks"  disabled
  10 button    268 370 288 460  "Open"
  11 static    0   0   0   0    ""  disabled
  12 user      34  10  66  42   disabled
  13 static    0   0   0   0    ""  disabled
  14 static    0   0   0   0    ""  disabled
  15 button    136 370 156 460  "Attributes"
  16 static    0   0   0   0    ""  disabled
  17 edit      70  64  86  104  ""
  18 radio     70  112 86  168  "Fixed"
  19 radio     70  172 86  252  "Scalable"
  20 static    0   0   0   0    ""  disabled
  21 edit      70  314 86  354  ""
  22 button    110 370 130 460  "New"
  23 button    162 370 182 460  "Factors"
  24 button    188 370 208 460  "Criteria"
end

# The hierarchy window (src/builder_core/preview/HierarchyWindow.cpp): 1 the
# rows of the path (sized to the window at open, less the scroll bar), 2
# the pop-up place of a row. Kept just behind the editor it serves, so it
# never takes the editors' activation or their keys.
resource 'DLOG' 740 "Hierarchy"
  bounds 60 540 260 740
  proc 4
  visible false
  goAway true
  refCon 0
  items 740
  title "Hierarchy"
end

resource 'DITL' 740 "Hierarchy"
  #  kind      top left bottom right
  1  user      0   0   200 185  disabled
  2  user      0   0   0   0    disabled
end

# The experiment window (src/builder_layout/structure/ExperimentWindow.cpp):
# 1 the experiment's name, 2 its icon, 4 attributes, 6 open the selected
# group, 7 the groups (the current one bold), 8 make it current, 9 new
# group, 10 factors, 11 grouping criteria, 12/13 manual or automatic
# assignment, 14 run the assignment. Items without a role are empty statics.
resource 'DLOG' 720 "Experiment"
  bounds 60 60 340 430
  proc 8
  visible false
  goAway true
  refCon 0
  items 720
  title "Experiment"
end

resource 'DITL' 720 "Experiment"
  #  kind      top left bottom right
  1  edit      14  50  30  360  ""
  2  user      6   8   38  40   disabled
  3  static    48  10  64  120  "Groups"  disabled
  4  button    66  270 86  360  "Attributes"
  5  static    0   0   0   0    ""  disabled
  6  button    250 270 270 360  "Open"
  7  user      66  10  240 250
  8  button    92  270 112 360  "Set Current"
  9  button    118 270 138 360  "New"
  10 button    144 270 164 360  "Factors"
  11 button    170 270 190 360  "Criteria"
  12 radio     250 10  266 90   "Manual"
  13 radio     250 96  266 186  "Automatic"
  14 button    196 270 216 360  "Assign"
end

# The factor-table palette (src/builder_core/preview/TablePalette.cpp): 1 the
# table view (stretched to the window at open), 2/3 the next and previous
# set, 4 where the table's name is drawn. Kept behind the editors like the
# hierarchy window.
resource 'DLOG' 743 "Factor Table"
  bounds 280 540 480 740
  proc 4
  visible false
  goAway true
  refCon 0
  items 743
  title "Factor Table"
end

resource 'DITL' 743 "Factor Table"
  #  kind      top left bottom right
  1  user      0   0   200 200  disabled
  2  button    176 176 194 194  ">"
  3  button    176 154 194 172  "<"
  4  user      180 6   194 150  disabled
end
