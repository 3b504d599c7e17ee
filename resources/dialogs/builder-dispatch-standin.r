# Stand-in until the builder core's naming dialogs land: the one-line text
# dialog. 1 OK, 2 Cancel, 3 the text, 4 the prompt, 5 unused, 6 the
# pop-up's label, 7 the pop-up, 8 a check box, 9 an extra button.
resource 'DLOG' 725 "One-line text"
  bounds 80 80 210 440
  proc 1
  visible false
  items 725
  title ""
end

resource 'DITL' 725 "One-line text"
  1  button    96 270 116 340  "OK"
  2  button    96 186 116 256  "Cancel"
  3  edit      40 20 56 340  ""
  4  static    12 20 30 340  ""  disabled
  5  user      0 0 0 0  disabled
  6  static    66 20 84 100  ""  disabled
  7  user      66 104 84 340
  8  checkbox  66 20 84 340  ""
  9  button    96 20 116 100  ""
end
