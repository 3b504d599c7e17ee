# The help find dialog: the search text (4), the first-page button (5,
# hidden when only a search makes sense) and the two switches of the
# search (6, 7). Item 3 is the label.
resource 'DLOG' 129 "Help Find"
  bounds 80 60 230 440
  proc 5
  visible false
  goAway false
  refCon 0
  items 129
  title "Find Help"
  position alertPositionMainScreen
end

resource 'DITL' 129 "Help Find"
  #  kind      top left bottom right
  1  button    115 290 135 360 "Find"
  2  button    115 210 135 280 "Cancel"
  3  static    12  14  28  360 "Find help on:" disabled
  4  edit      34  17  50  357 ""
  5  button    115 20  135 120 "First Page"
  6  checkbox  62  14  80  360 "Show found pages in a new window"
  7  checkbox  84  14  102 360 "Search the index only"
end
