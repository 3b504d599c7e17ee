# The subject-information item dialog (src/builder_factors/setup): 1 OK,
# 2 Cancel, 5 the item's name, 6 hidden (kept for the item numbering),
# 8 the data type, 10 when it is asked and 14 when it is logged (pop-ups
# drawn by the dialog), 11 store in project (always off, disabled) and
# 12 show in the console (check boxes). The rest are labels.
resource 'DLOG' 9140 "Create Subject Info"
  bounds 80 80 290 440
  proc 5
  visible false
  items 9140
  title "Create Subject Info"
  position alertPositionMainScreen
end

resource 'DITL' 9140 "Create Subject Info"
  #  kind      top left bottom right
  1  button    176 270 196 346  "OK"
  2  button    176 180 196 256  "Cancel"
  3  static    14  14  30  340  "Information Item:"
  4  static    44  14  60  120  "Name:"
  5  edit      44  124 60  340  ""
  6  user      0   0   0   0    disabled
  7  static    74  14  90  120  "Type:"
  8  user      72  124 92  340
  9  static    102 14  118 120  "Ask at:"
  10 user      100 124 120 340
  11 checkbox  150 14  168 170  "Store in Project"
  12 checkbox  150 180 168 346  "Show in Console"
  13 static    128 14  144 120  "Log at:"
  14 user      126 124 146 340
end

# The subject information list of an experiment (src/builder_factors/setup,
# a form of the attributes window): 6 the list, 7 the value box moved over
# a row, 8 the experiment's name, 12 Add, 13 Delete, 14 and 15 the bottom
# and right anchors, 16 to 19 and 30 the column guides (prompt, data mark,
# log mark, value, group mark), 24 to 29 the column headings, 31 the data
# file name, 32 re-ask, 33 re-run the set-up, 36 grouping, 37 times.
# 2 to 4, 9 to 11 and 20 to 23 are hidden (kept for the item numbering).
resource 'DLOG' 9141 "SubjectInfo"
  bounds 60 60 400 580
  proc 8
  visible false
  goAway true
  items 9141
  title "Subject Info"
end

resource 'DITL' 9141 "SubjectInfo"
  #  kind      top left bottom right
  1  static    0   0   0   0    ""  disabled
  2  edit      14  56  30  360  ""
  3  static    0   0   0   0    ""  disabled
  4  user      0   0   0   0    disabled
  5  user      8   12  40  44   disabled
  6  user      124 0   325 520
  7  user      0   0   14  100  disabled
  8  static    14  56  30  360  ""  disabled
  9  static    0   0   0   0    ""  disabled
  10 user      0   0   0   0    disabled
  11 user      0   0   0   0    disabled
  12 button    48  12  68  82   "Add"
  13 button    48  90  68  160  "Delete"
  14 user      340 0   341 1    disabled
  15 user      0   520 1   521  disabled
  16 user      0   5   16  96   disabled
  17 user      0   104 20  128  disabled
  18 user      0   132 20  156  disabled
  19 user      0   196 20  200  disabled
  20 static    0   0   0   0    ""  disabled
  21 user      0   0   0   0    disabled
  22 user      0   0   0   0    disabled
  23 static    0   0   0   0    ""  disabled
  24 user      96  5   120 96   disabled
  25 user      96  104 120 130  disabled
  26 user      96  132 120 158  disabled
  27 user      96  196 120 300  disabled
  28 user      80  104 92  196  disabled
  29 user      96  164 120 192  disabled
  30 user      0   164 20  188  disabled
  31 button    48  180 68  270  "Data File…"
  32 button    48  278 68  348  "Re-ask"
  33 button    48  356 68  426  "Set Up"
  34 static    0   0   0   0    ""  disabled
  35 static    0   0   0   0    ""  disabled
  36 button    76  326 96  426  "Grouping…"
  37 button    76  434 96  504  "Times…"
end

# The criteria of one group (src/builder_factors/setup/GroupingCriteria):
# 1 the list, 2 the icons and grow box, 3 a heading, 4 and 5 the column
# guides (criterion name, value box), 6 and 7 the size markers (bottom,
# right), 8 and 9 where the two further icons go.
resource 'DLOG' 745 "Criteria"
  bounds 80 80 300 400
  proc 8
  visible false
  goAway true
  items 745
  title "Criteria"
end

resource 'DITL' 745 "Criteria"
  #  kind      top left bottom right
  1  user      40  0   206 320
  2  user      8   8   24  24   disabled
  3  static    8   72  24  300  "Value each subject must have:"  disabled
  4  user      0   8   18  120  disabled
  5  user      0   124 18  300  disabled
  6  user      206 0   207 1    disabled
  7  user      0   320 1   321  disabled
  8  user      8   30  24  46   disabled
  9  user      8   50  24  66   disabled
end

# The grouping window of the script (src/builder_factors/setup/GroupingWindow):
# 1 the icons and the warning pop-up (user item), 3 the criteria, 4 the
# other items, 5 add, 6 remove, 8 the value rows, 9 modulo, 11 the
# warning pop-up (menu 418), 12 Notify, 14 to 16 the column guides of the
# value rows (icon, name, value box), 17 to 19 further icons. The rest are
# labels.
resource 'DLOG' 752 "Grouping"
  bounds 60 60 430 480
  proc 4
  visible false
  goAway true
  items 752
  title "Grouping"
end

resource 'DITL' 752 "Grouping"
  #  kind      top left bottom right
  1  user      8   8   24  24   disabled
  2  static    8   32  24  410  "Subjects are put into groups by these items."  disabled
  3  user      52  8   152 200
  4  user      52  228 152 412
  5  button    160 228 180 308  "Add"
  6  button    160 8   180 96   "Remove"
  7  static    32  28  48  200  "Criteria:"  disabled
  8  user      214 8   304 412
  9  button    160 104 180 200  "Modulo…"
  10 static    314 8   330 168  "Warn of a name run:"  disabled
  11 user      312 172 332 372
  12 checkbox  342 8   360 400  "Notify: tell the experimenter the group"
  13 static    32  248 48  410  "Other items:"  disabled
  14 user      0   8   16  24   disabled
  15 user      0   30  18  200  disabled
  16 user      0   206 14  392  disabled
  17 user      32  228 48  244  disabled
  18 user      192 8   208 24   disabled
  19 user      192 392 208 408  disabled
  20 static    192 28  208 380  "Each group's value of the selected criterion:"  disabled
end

# The modulo of a grouping criterion: 1 OK, 2 Cancel, 3 no modulo, 4 the
# number of groups, 6 a number, 7 that number. 5 is a label.
resource 'DLOG' 746 "Modulo"
  bounds 100 100 260 420
  proc 5
  visible false
  items 746
  title "Modulo"
  position alertPositionMainScreen
end

resource 'DITL' 746 "Modulo"
  #  kind      top left bottom right
  1  button    124 232 144 308  "OK"
  2  button    124 144 144 220  "Cancel"
  3  radio     40  20  58  300  "No modulo"
  4  radio     62  20  80  300  "Modulo the number of groups"
  5  static    12  14  30  310  "Compare the values as whole numbers:"  disabled
  6  radio     84  20  102 110  "Modulo"
  7  edit      85  116 101 170  ""
end
