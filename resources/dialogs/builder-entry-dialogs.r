# The builder's one-line text dialog (src/builder_core/entry/ObjectCreation.cpp):
# 1 OK, the default, 2 Cancel, 3 the text, 4 the prompt, 5 unused, 6 the
# pop-up's label, 7 the pop-up, 8 a check box, 9 an extra button.
resource 'DLOG' 725 "One Line"
  bounds 80 80 210 440
  proc 1
  visible false
  items 725
  title ""
end

resource 'DITL' 725 "One Line"
  #  kind      top left bottom right
  1  button    96  270 116 346  "OK"
  2  button    96  184 116 260  "Cancel"
  3  edit      34  14  50  346  ""
  4  static    8   12  26  346  ""  disabled
  5  static    0   0   0   0    ""  disabled
  6  static    62  12  80  110  ""  disabled
  7  user      60  112 80  346
  8  checkbox  62  12  80  200  ""
  9  button    96  14  116 110  ""
end
