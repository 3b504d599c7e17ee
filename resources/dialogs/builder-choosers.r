# The object chooser (src/builder_layout/choosers/ObjectChooser.cpp): 1 the
# confirm button, 2 the cancel button, 3 the list (laid out again at open:
# below the 38-pixel header, down to the bottom), 4 a spare button the
# callers show and title, 5 the default item's outline, 6 the header. The
# buttons share the header's strip, since the list fills the rest.
# Modal choosers take the movable-modal frame at open.
resource 'DLOG' 719 "Object Chooser"
  bounds 60 60 340 380
  proc 8
  visible false
  goAway true
  refCon 0
  items 719
  title "Objects"
end

resource 'DITL' 719 "Object Chooser"
  #  kind      top left bottom right
  1  button    9   258 29  314  "Open"
  2  button    9   196 29  252  "Cancel"
  3  user      38  0   280 320
  4  button    9   134 29  190  "More"
  5  user      5   254 33  318  disabled
  6  user      4   8   34  130  disabled
end

# The action-type chooser (src/builder_layout/choosers/ActionTypeChooser.cpp):
# 1 OK, 2 Cancel, 3 the label, 4 the icon box, 5 the pop-up of the types.
resource 'DLOG' 733 "Action Type"
  bounds 100 100 200 400
  proc 5
  visible true
  goAway false
  refCon 0
  items 733
  title "New Action"
end

resource 'DITL' 733 "Action Type"
  #  kind      top left bottom right
  1  button    66  214 86  288  "OK"
  2  button    66  130 86  204  "Cancel"
  3  static    16  10  32  104  "Action type:"  disabled
  4  user      14  262 46  294  disabled
  5  user      14  108 34  250
end
