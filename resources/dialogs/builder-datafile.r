# The automatic data-file name dialog (src/builder_factors/setup/DataFileDialog):
# 1 OK, 2 Cancel, 3 the default item (Return refreshes the computed name),
# 4 the name parts, 5 the subject-information items, 6 Add, 7 Delete,
# 8 a separator, 9 the computed name, 12 and 14 computed or fixed name,
# 13 use the folder, 15 the fixed name, 16 the initials column of list 4,
# 17 its headings, 18 a row of list 4 (its height is the row height),
# 19 the folder's name, 20 choose the folder, 22 the moment pop-up (menu
# 769), 23 shown with the computed name, 24 the fixed name dimmed.
resource 'DLOG' 9150 "Datafile"
  bounds 60 60 440 520
  proc 5
  visible false
  items 9150
  title "Data File Name"
  position alertPositionMainScreen
end

resource 'DITL' 9150 "Datafile"
  #  kind      top left bottom right
  1  button    346 374 366 446  "OK"
  2  button    346 290 366 362  "Cancel"
  3  button    346 14  366 100  "Update"
  4  user      44  14  204 200
  5  user      44  260 204 446
  6  button    64  206 84  254  "Add"
  7  button    210 14  230 84   "Delete"
  8  button    210 92  230 200  "Separator…"
  9  static    245 140 261 446  ""
  10 static    14  14  30  150  "Parts of the name:"  disabled
  11 static    24  260 40  446  "Subject information:"  disabled
  12 radio     244 14  262 134  "Computed:"
  13 checkbox  290 14  308 134  "Use folder:"
  14 radio     266 14  284 134  "Fixed name:"
  15 edit      267 140 283 444  ""
  16 user      44  167 60  185  disabled
  17 user      14  160 42  200  disabled
  18 user      44  14  60  167  disabled
  19 user      290 140 306 362  disabled
  20 button    288 370 308 446  "Choose…"
  21 static    318 14  334 134  "Compute:"  disabled
  22 user      316 140 336 446
  23 user      267 140 283 444  disabled
  24 user      267 140 283 444  disabled
end
