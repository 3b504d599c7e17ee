# The progress dialogs (time bar): 137 the background form, a movable
# window that other windows work beside; 138 the modal form. Both have the
# Cancel button (1), the bar's frame (2, 300 pixels inside), the prompt
# (3) and the place of the estimated time left (4).
resource 'DLOG' 137 "Progress"
  bounds 100 100 210 440
  proc 5
  visible false
  goAway false
  refCon 0
  items 137
  title "Progress"
  position alertPositionMainScreen
end

resource 'DITL' 137 "Progress"
  #  kind     top left bottom right
  1  button   78  260 98  330  "Cancel"
  2  user     48  18  64  320         disabled
  3  static   12  18  40  330  ""    disabled
  4  static   80  18  96  80   ""    disabled
end

resource 'DLOG' 138 "Progress"
  bounds 100 100 210 440
  proc 1
  visible false
  goAway false
  refCon 0
  items 138
  title ""
  position alertPositionMainScreen
end

resource 'DITL' 138 "Progress"
  #  kind     top left bottom right
  1  button   78  260 98  330  "Cancel"
  2  user     48  18  64  320         disabled
  3  static   12  18  40  330  ""    disabled
  4  static   80  18  96  80   ""    disabled
end
