# The find window, modeless (src/editor/find/FindWindow.cpp): 1 Find, the
# default, 2 Replace, 4 the search field, 6 the replacement field, 7 ignore
# case, 8 Replace All, 9 wrap around, 10 whole word, 11 Replace and Find;
# 3 and 5 are the fields' labels.
resource 'DLOG' 130 "Find"
  bounds 60 60 210 460
  proc 4
  visible false
  goAway true
  refCon 0
  items 130
  title "Find"
end

resource 'DITL' 130 "Find"
  #  kind      top left bottom right
  1  button    118 316 138 390  "Find"
  2  button    118 104 138 178  "Replace"
  3  static    12  10  28  70   "Find:"  disabled
  4  edit      12  76  28  390  ""
  5  static    40  10  56  70   "Replace:"  disabled
  6  edit      40  76  56  390  ""
  7  checkbox  66  10  84  130  "Ignore Case"
  8  button    118 10  138 98   "Replace All"
  9  checkbox  66  140 84  260  "Wrap Around"
  10 checkbox  88  10  106 130  "Whole Word"
  11 button    118 184 138 310  "Replace & Find"
end
