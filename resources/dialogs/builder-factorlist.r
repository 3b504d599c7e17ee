# The factor-list window (src/builder_factors/factorlist/FactorListWindow.cpp):
# 1 open the selected factor, 2 the rows (22 pixels each, a scroll bar
# strip on the right), 4 the default ring round 1, 5 the "New" pull-down
# (menu 406; it also draws the grow icon), 6 the pop-up placed on the row
# of a set's crossing or access type, 7 the bottom marker: the window's
# height at opening. Growing moves 1, 4 and 7 and stretches 2.
resource 'DLOG' 734 "Factor List"
  bounds 60 60 380 340
  proc 8
  visible false
  goAway true
  refCon 0
  items 734
  title "Lists"
end

resource 'DITL' 734 "Factor List"
  #  kind      top left bottom right
  1  button    290 190 310 266  "Open"
  2  user      34  8   280 272
  3  static    8   8   24  120  "Factors and sets"  disabled
  4  user      286 186 314 270  disabled
  5  user      6   200 22  260
  6  user      0   0   0   0    disabled
  7  static    320 0   321 280  ""  disabled
end

# The set-index dialog (src/builder_factors/factorlist/SetIndexDialog.cpp):
# 1 OK, 2 Cancel, 3 the pop-up of menu 416, 4 its label, 5 the default
# ring round 1.
resource 'DLOG' 749 "Set Index"
  bounds 100 100 200 420
  proc 5
  visible true
  goAway false
  refCon 0
  items 749
  title "Set Index"
end

resource 'DITL' 749 "Set Index"
  #  kind      top left bottom right
  1  button    66  236 86  304  "OK"
  2  button    66  160 86  228  "Cancel"
  3  user      20  110 40  300
  4  static    22  14  38  106  "Index by:"  disabled
  5  user      62  232 90  308  disabled
end

# The list types a new factor can have; item n stands for list type n.
resource 'MENU' 406
  title "List Type"
  item "List"
  item "File List"
  item "List with Field"
  item "Factor"
end
