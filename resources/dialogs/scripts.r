# The scripts dialog: a project's scripts (item 5) above the selected
# script's experiments (item 6), the script's designation (item 4) and the
# project's (item 12). Items 3 and 11 are labels. Both lists start at the
# window's left, so an experiment's mark lies left of 40 pixels, where a
# click toggles it at once.
resource 'DLOG' 132 "Scripts"
  bounds 50 40 430 560
  proc 5
  visible false
  goAway false
  refCon 0
  items 132
  title "Scripts"
  position alertPositionMainScreen
end

resource 'DITL' 132 "Scripts"
  #  kind     top left bottom right
  1  button   345 430 365 505  "OK"
  2  user     341 426 369 509         disabled
  3  static   8   14  24  330  "Scripts:"  disabled
  4  static   150 14  182 505  ""  disabled
  5  user     26  14  146 330
  6  user     208 14  328 330
  7  button   26  345 46  505  "Remove"
  8  button   52  345 72  505  "Add..."
  9  button   234 345 254 505  "Deactivate"
  10 button   208 345 228 505  "Activate"
  11 static   190 14  206 330  "Experiments:"  disabled
  12 static   338 14  370 330  ""  disabled
  13 button   78  345 98  505  "Make Start-up Script"
  14 button   345 345 365 420  "Cancel"
end
