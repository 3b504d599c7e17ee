# The subject-information item dialog (src/builder_factors/setup): 1 OK,
# 2 Cancel, 5 the item's name, 6 hidden (kept for the item numbering),
# 8 the data type, 10 when it is asked and 14 when it is logged (pop-ups
# drawn by the dialog), 11 store in project (always off, disabled) and
# 12 show in the console (check boxes). The rest are labels.
resource 'DLOG' 9140 "Create Subject Info"
  bounds 80 80 290 440
  proc 5
  visible false
  items 9140
  title "Create Subject Info"
  position alertPositionMainScreen
end

resource 'DITL' 9140 "Create Subject Info"
  #  kind      top left bottom right
  1  button    176 270 196 346  "OK"
  2  button    176 180 196 256  "Cancel"
  3  static    14  14  30  340  "Information Item:"
  4  static    44  14  60  120  "Name:"
  5  edit      44  124 60  340  ""
  6  user      0   0   0   0    disabled
  7  static    74  14  90  120  "Type:"
  8  user      72  124 92  340
  9  static    102 14  118 120  "Ask at:"
  10 user      100 124 120 340
  11 checkbox  150 14  168 170  "Store in Project"
  12 checkbox  150 180 168 346  "Show in Console"
  13 static    128 14  144 120  "Log at:"
  14 user      126 124 146 340
end
