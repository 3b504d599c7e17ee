# The dialogs of the file lists, variables and entry list editors
# (src/attributes/lists). The code relies on the item numbers given in
# each block; the dialogs open hidden and are shown once filled.

# "FileLists": 1 OK, 2 the files (a list), 3 a label, 4 the set pop-up
# (drawn by the editor), 5 Change, 6 Add, 7 Remove, 8 full names, 9 Cancel.
resource 'DLOG' 10480 "FileLists"
  bounds 60 60 330 520
  proc 1
  visible false
  items 10480
  title "File Lists"
end

resource 'DITL' 10480 "FileLists"
  1  button    232 360 252 440  "OK"
  2  user      48 20 218 320
  3  static    16 20 34 60  "Set:"  disabled
  4  user      14 64 34 320
  5  button    48 340 68 440  "Change…"
  6  button    78 340 98 440  "Add…"
  7  button    108 340 128 440  "Remove"
  8  checkbox  232 20 250 200  "Full names"
  9  button    232 260 252 340  "Cancel"
end

# "Variables": 1 OK, 2 Cancel, 3 the names (a list), 4 the type's label,
# 5 the type pop-up (drawn by the editor), 6 New, 7 the name, 8 the default
# ring, 9 Delete, 10 the name's grey double, 11 its label, 12 Update,
# 13 Init, 14 the value, 15 the initial value, 16 the value's grey double,
# 17 its label, 18 the initial value's grey double.
resource 'DLOG' 10481 "Variables"
  bounds 60 60 360 540
  proc 1
  visible false
  items 10481
  title "Variables"
end

resource 'DITL' 10481 "Variables"
  1  button    262 380 282 460  "OK"
  2  button    262 290 282 370  "Cancel"
  3  user      16 20 246 200
  4  static    16 220 34 270  "Type:"  disabled
  5  user      14 274 34 460
  6  button    262 20 282 100  "New"
  7  edit      52 274 68 460  ""
  8  user      258 376 286 464  disabled
  9  button    262 110 282 190  "Delete"
  10 user      50 272 70 462  disabled
  11 static    52 220 68 270  "Name:"  disabled
  12 checkbox  84 220 102 340  "Update"
  13 checkbox  84 350 102 460  "Init"
  14 edit      118 274 134 460  ""
  15 edit      150 274 166 460  ""
  16 user      116 272 136 462  disabled
  17 static    118 220 134 270  "Value:"  disabled
  18 user      148 272 168 462  disabled
end

# The types in their numbers' order: item n is type n.
resource 'MENU' 10481 "VariableTypeMenu"
  title "Type"
  item "Character"
  item "String"
  item "Integer"
  item "Long_Integer"
  item "Serial_In"
  item "Float"
  item "Point"
  item "Response"
end

# "EntryList": 1 OK, 2 Cancel, 3 the entries (a list), 4 the default item.
resource 'DLOG' 10482 "EntryList"
  bounds 60 60 360 460
  proc 1
  visible false
  items 10482
  title "Entry List"
end

resource 'DITL' 10482 "EntryList"
  1  button    262 300 282 380  "OK"
  2  button    262 210 282 290  "Cancel"
  3  user      16 20 246 380
  4  user      258 296 286 384  disabled
end
