# The set information window of a factor table
# (src/builder_factors/grid/TableSetInfo.cpp): 3 the icon's place (its
# drawing procedure also draws the two pop-ups), 4 the set's name, 7 the
# access pop-up, 8 the crossing pop-up, 10 the base cell weight; the rest
# are labels.
resource 'DLOG' 748 "Set Info"
  bounds 80 80 196 430
  proc 4
  visible false
  goAway true
  refCon 0
  items 748
  title "Set Info"
end

resource 'DITL' 748 "Set Info"
  #  kind      top left bottom right
  1  static    12  34  28  110  "Set Name:"  disabled
  2  static    44  34  60  110  "Crossing:"  disabled
  3  user      12  10  28  26   disabled
  4  edit      12  114 28  330  ""
  5  static    68  34  84  110  "Access:"  disabled
  6  static    0   0   0   0    ""  disabled
  7  user      66  114 86  340
  8  user      42  114 62  340
  9  static    94  34  110 170  "Base Cell Weight:"  disabled
  10 edit      94  174 110 230  ""
end

# Connecting a factor to a table template
# (src/builder_factors/grid/TableConnect.cpp): 1 OK, 2 Cancel, 3 the
# question, 4 where the factor goes (a pop-up of menu 417 and the sets
# appended to it), 5 the default item's outline.
resource 'DLOG' 750 "Connect Factor"
  bounds 100 100 210 440
  proc 5
  visible true
  goAway false
  refCon 0
  items 750
  title "Connect Factor"
end

resource 'DITL' 750 "Connect Factor"
  #  kind      top left bottom right
  1  button    76  256 96  324  "OK"
  2  button    76  180 96  248  "Cancel"
  3  static    12  14  28  326  "Add the factor to:"  disabled
  4  user      36  14  56  326
  5  user      72  252 100 328  disabled
end

# The destinations of a factor connected to a table template; the table's
# sets and the factor list's sets are appended after item 2.
resource 'MENU' 417
  title "Connect"
  item "New Table Set"
  item "Factor List as a New Set"
end

# The set information window's icon: a table with its first row marked.
resource 'ics#' 760 "TableSet"
  hex 0000 7FFE 7FFE 7FFE 4422 4422 7FFE 4422
  hex 4422 7FFE 4422 4422 7FFE 0000 0000 0000
  hex FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF
  hex FFFF FFFF FFFF FFFF FFFF FFFF 0000 0000
end
