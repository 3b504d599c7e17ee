# The serial Button Box setup dialog. The code relies on the item numbers
# (src/hardware/bbox/BBoxDCOD.h): the lights' check boxes 3 to 5 act only
# while testing; 9 to 16 are the icons, drawn by item 16's procedure; 21 and
# 22 show only during the self-test; 27 shows the condition's words. Item 8
# is a label. The dialog is shown once its items are set.
resource 'DLOG' 10106 "BBox"
  bounds 60 60 350 500
  proc 1
  visible false
  goAway false
  refCon 0
  items 10106
  title "Button Box"
end

resource 'DITL' 10106 "BBox"
  #  kind      top left bottom right
  1  button    256 250 276 320  "Cancel"
  2  button    256 340 276 420  "OK"
  3  checkbox  198 150 216 240  "Light 2"
  4  checkbox  198 30  216 120  "Light 1"
  5  checkbox  198 270 216 360  "Light 3"
  6  static    8   20  26  420  "Button Box Setup"  disabled
  7  checkbox  128 330 146 420  "Release"
  8  static    36  330 52  420  "Transition:"  disabled
  9  user      56  384 88  416
  10 user      56  336 88  368
  11 user      158 336 190 368
  12 user      158 384 190 416
  13 user      56  216 88  248
  14 user      56  96  88  128
  15 user      56  40  88  72
  16 user      56  152 88  184
  17 radio     196 330 214 420  "Modem"
  18 radio     216 330 234 420  "Printer"
  19 checkbox  104 330 122 420  "Press"
  20 button    256 20  276 160  "Test Button Box"
  21 static    226 20  246 320  ""  disabled
  22 user      190 20  222 370  disabled
  23 checkbox  104 20  122 90   "Line 4"
  24 checkbox  104 95  122 165  "Line 5"
  25 checkbox  104 170 122 240  "Line 6"
  26 checkbox  104 245 122 315  "Line 8"
  27 user      140 20  186 320  disabled
end
