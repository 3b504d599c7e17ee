# The factor-table grid window (src/builder_factors/grid/GridWindow.cpp): 1
# the grid, 2/3 the areas of the horizontal and vertical scroll bars (their
# far edges one pixel beyond the window's), 4 New Factor, 5 New Level, 6
# Delete Factor, 7 Delete Levels, 8/9/10 the zoom-out, zoom-in and fit
# icons, 11 unused, 12 the set pop-up, 13 Delete Set, 14 Open (default),
# 15 the set's information line, 16 set information, 17 Summary.
resource 'DLOG' 741 "Table Set"
  bounds 60 60 441 661
  proc 8
  visible false
  goAway true
  refCon 0
  items 741
  title "Table Set"
end

resource 'DITL' 741 "Table Set"
  #  kind      top left bottom right
  1  user      50  0   365 585
  2  user      365 58  381 586  disabled
  3  user      49  585 366 601  disabled
  4  button    4   4   22  94   "New Factor"
  5  button    4   98  22  178  "New Level"
  6  button    4   182 22  282  "Delete Factor"
  7  button    4   286 22  386  "Delete Levels"
  8  user      365 2   381 18
  9  user      365 20  381 36
  10 user      365 38  381 54
  11 static    0   0   0   0    ""  disabled
  12 user      28  4   46  124
  13 button    28  130 46  220  "Delete Set"
  14 button    4   436 22  506  "Open"
  15 user      28  314 46  584
  16 button    28  226 46  306  "Set Info"
  17 button    4   512 22  592  "Summary"
end

# The grid's zoom icons are the trial-type window's, 'ics#' 142 to 144 in
# resources/icons/builder-trial-icons.r.

# The grid's name prompt (src/builder_factors/grid/GridNaming.cpp): 1 OK, 2
# Cancel, 3 the name, 4 the prompt, 5 the default ring, 6/7 the access
# pop-up's label and pop-up, 8 the list factor box, 9 Another, 10 Done,
# 11/12 the weight's label and field. The pop-up and the weight share a
# row: a prompt shows one of them at most.
resource 'DLOG' 742 "Grid Name"
  bounds 80 80 226 460
  proc 1
  visible false
  items 742
  title ""
end

resource 'DITL' 742 "Grid Name"
  #  kind      top left bottom right
  1  button    116 290 136 366  "OK"
  2  button    116 204 136 280  "Cancel"
  3  edit      34  14  50  366  ""
  4  static    8   12  26  366  ""  disabled
  5  user      112 286 140 370  disabled
  6  static    62  12  80  80   "Access:"  disabled
  7  user      60  82  80  260
  8  checkbox  86  12  104 200  "List factor"
  9  button    116 14  136 94   "Another"
  10 button    116 104 136 180  "Done"
  11 static    62  12  80  80   "Weight:"  disabled
  12 edit      64  84  80  140  ""
end
