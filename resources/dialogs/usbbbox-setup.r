# The USB Button Box setup dialog. The code relies on the item numbers
# (src/hardware/usbbbox/BBoxDCODMainUSB.cpp): 3-10 and 12-19 the lines of
# port A and port B (line 8 first), 21-28 buttons 1 to 8 and 29-36 their
# icons, 37 and 39 pressed and released, 41-43 all or none, 44 the
# condition's words, 46 Try and remember, 48 and 49 serial data and Send,
# 50 the lines sent, 52 the graph and 53 its switch, 56 and 59 the voice
# key and optical switches, 62-64 the box clock, 66 the noise level, 68
# the arrows through the remembered settings. Item 30's procedure draws the
# icons (resources/icons/usbbbox-icons.r), the group frames and the words;
# 50 becomes a list and 65 a slider. The dialog is shown once its items
# are set.
resource 'DLOG' 10126 "USBBBox"
  bounds 40 40 500 680
  proc 1
  visible false
  goAway false
  refCon 0
  items 10126
  title "USB Button Box"
end

resource 'DITL' 10126 "USBBBox"
  #  kind      top left bottom right
  1  button    430 420 450 500  "Cancel"
  2  button    430 520 450 600  "OK"
  3  checkbox  40 20 58 58  "8"
  4  checkbox  40 60 58 98  "7"
  5  checkbox  40 100 58 138  "6"
  6  checkbox  40 140 58 178  "5"
  7  checkbox  40 180 58 218  "4"
  8  checkbox  40 220 58 258  "3"
  9  checkbox  40 260 58 298  "2"
  10 checkbox  40 300 58 338  "1"
  11 static    20 20 36 200  "Port A lines"  disabled
  12 checkbox  90 20 108 58  "8"
  13 checkbox  90 60 108 98  "7"
  14 checkbox  90 100 108 138  "6"
  15 checkbox  90 140 108 178  "5"
  16 checkbox  90 180 108 218  "4"
  17 checkbox  90 220 108 258  "3"
  18 checkbox  90 260 108 298  "2"
  19 checkbox  90 300 108 338  "1"
  20 static    70 20 86 200  "Port B lines"  disabled
  21 checkbox  150 20 168 58  "1"
  22 checkbox  150 60 168 98  "2"
  23 checkbox  150 100 168 138  "3"
  24 checkbox  150 140 168 178  "4"
  25 checkbox  150 180 168 218  "5"
  26 checkbox  150 220 168 258  "6"
  27 checkbox  150 260 168 298  "7"
  28 checkbox  150 300 168 338  "8"
  29 user      172 20 204 52
  30 user      172 60 204 92
  31 user      172 100 204 132
  32 user      172 140 204 172
  33 user      172 180 204 212
  34 user      172 220 204 252
  35 user      172 260 204 292
  36 user      172 300 204 332
  37 checkbox  214 20 232 100  ""
  38 static    214 104 232 180  "Pressed"
  39 checkbox  214 190 232 270  ""
  40 static    214 274 232 350  "Released"
  41 button    40 350 58 420  "All A"
  42 button    90 350 108 420  "All B"
  43 button    120 350 138 420  "All"
  44 user      244 20 284 420  disabled
  45 button    290 20 308 90  "Clear"
  46 button    290 100 308 230  "Try and remember"
  47 static    320 20 336 120  "Serial data:"  disabled
  48 edit      320 124 336 300  ""
  49 button    318 310 338 380  "Send"
  50 user      344 20 420 300
  51 static    20 440 36 600  "Graph"  disabled
  52 user      40 440 140 620  disabled
  53 checkbox  146 440 164 520  "Graph"
  54 static    170 440 186 600  "Voice key"  disabled
  55 user      190 440 222 472
  56 checkbox  196 480 214 560  "Voice key"
  57 static    230 440 246 600  "Optical"  disabled
  58 user      250 440 282 472
  59 checkbox  256 480 274 560  "Optical"
  60 static    290 440 306 600  "Clock"  disabled
  61 static    310 440 326 500  "Time:"  disabled
  62 button    330 440 350 520  "Reset clock"
  63 static    310 504 326 620  ""  disabled
  64 button    330 530 350 620  "Read clock"
  65 user      360 440 376 560
  66 edit      360 570 376 610  "0"
  67 static    380 440 396 560  "Noise level"  disabled
  68 user      290 240 308 260
end
