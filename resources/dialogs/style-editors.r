# The style editor's dialog. The code relies on the item numbers
# (src/attributes/style/StyleEditor.cpp): 5, 22 and 27 are the mode, font
# and colour pop-ups and 25 the size arrow, all drawn by item 17's
# procedure, which also draws the sample inside item 17; 23 is the size,
# 29 its greyed double; 26 shows only with a "Background" attribute.
# Items 3, 4, 15, 16, 18 to 21 and 24 are labels or unused. Both dialogs
# open where their templates put them (reference value 1).
resource 'DLOG' 9120 "Style"
  bounds 200 100 470 530
  proc 1
  visible false
  goAway false
  refCon 1
  items 9120
  title "Style"
end

resource 'DITL' 9120 "Style"
  #  kind      top left bottom right
  1  button    238 350 258 420  "OK"
  2  button    238 270 258 340  "Cancel"
  3  static    10  10  26  58   "Font:"  disabled
  4  static    40  10  56  58   "Size:"  disabled
  5  user      68  62  88  262
  6  static    100 10  116 58   "Color:"  disabled
  7  checkbox  10  290 28  420  "Condense"
  8  checkbox  28  290 46  420  "Bold"
  9  checkbox  46  290 64  420  "Italic"
  10 checkbox  64  290 82  420  "Underline"
  11 checkbox  82  290 100 420  "Outline"
  12 checkbox  100 290 118 420  "Shadow"
  13 checkbox  118 290 136 420  "Extend"
  14 checkbox  136 290 154 420  "Invert"
  15 user      0   0   0   0    disabled
  16 user      0   0   0   0    disabled
  17 user      162 10  228 420  disabled
  18 user      0   0   0   0    disabled
  19 user      0   0   0   0    disabled
  20 user      0   0   0   0    disabled
  21 user      0   0   0   0    disabled
  22 user      8   62  28  262
  23 edit      40  64  56  100  ""
  24 user      0   0   0   0    disabled
  25 user      38  104 58  120
  26 static    238 10  258 250  "Drawn over the port's background."  disabled
  27 user      98  62  118 262
  28 static    70  10  86  58   "Mode:"  disabled
  29 user      38  62  58  102  disabled
end

# The keyboard mask editor's dialog (src/attributes/style/KeyMaskEditor.cpp):
# 1 the key list, 2 New, 3 Delete, 4 Cancel, 5 OK, 6 key equivalents, 9 Any,
# 10 Up, 11 key codes. Item 7 is the default item, so that Return and Enter
# reach no button and are recorded as keys; 8 is a label.
resource 'DLOG' 9121 "Keyboard Mask"
  bounds 120 100 380 430
  proc 1
  visible false
  goAway false
  refCon 1
  items 9121
  title "Keyboard Mask"
end

resource 'DITL' 9121 "Keyboard Mask"
  1  user      10  10  200 180
  2  button    10  195 30  295  "New"
  3  button    38  195 58  295  "Delete"
  4  button    228 130 248 210  "Cancel"
  5  button    228 230 248 310  "OK"
  6  checkbox  122 195 140 325  "Key equivalents"
  7  user      0   0   0   0    disabled
  8  static    206 10  222 300  "Press the keys to record."  disabled
  9  button    66  195 86  295  "Any"
  10 button    94  195 114 295  "Up"
  11 checkbox  144 195 162 325  "Key codes"
end
