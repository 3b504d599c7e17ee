# The builder's small editors (src/builder_factors/dispatch). The code
# relies on the item numbers given in each block; "Idev List", "New List"
# and "Number Type" open hidden and are shown once filled.

# "Idev List": 1 OK, 2 the ring drawn round OK, 3 the input devices'
# caption, 4 the choices (a list), 5 Cancel, 6 the settings flags' caption,
# 7 the data filters' caption. Only one caption is shown.
resource 'DLOG' 13100 "Idev List"
  bounds 60 60 330 380
  proc 1
  visible false
  items 13100
  title "Input Devices"
end

resource 'DITL' 13100 "Idev List"
  1  button    236 230 256 300  "OK"
  2  user      232 226 260 304  disabled
  3  static    10 20 28 300  "Input devices the experiment uses:"  disabled
  4  user      32 20 222 300
  5  button    236 146 256 216  "Cancel"
  6  static    10 20 28 300  "Settings of the experiment:"  disabled
  7  static    10 20 28 300  "Data filters of the experiment:"  disabled
end

# "Timer list": 1 OK, 2 the ring drawn round OK, 3 the caption, 4 the
# timers (a list), 5 Cancel.
resource 'DLOG' 13101 "Timer list"
  bounds 60 60 300 380
  proc 1
  visible true
  items 13101
  title "Timer"
end

resource 'DITL' 13101 "Timer list"
  1  button    206 230 226 300  "OK"
  2  user      202 226 230 304  disabled
  3  static    10 20 28 300  "The experiment's timer:"  disabled
  4  user      32 20 192 300
  5  button    206 146 226 216  "Cancel"
end

# "New List": 1 OK, 2 Cancel, 3 the ring drawn round OK, 4 the items (a
# list), 5 the caption (^0 the attribute's name), 6 New, 7 Delete.
resource 'DLOG' 13102 "New List"
  bounds 60 60 330 380
  proc 1
  visible false
  items 13102
  title "New List"
end

resource 'DITL' 13102 "New List"
  1  button    236 230 256 300  "OK"
  2  button    236 146 256 216  "Cancel"
  3  user      232 226 260 304  disabled
  4  user      32 20 222 220
  5  static    10 20 28 300  "Items of ^0:"  disabled
  6  button    32 230 52 300  "New…"
  7  button    62 230 82 300  "Delete"
end

# "Number Type": 1 OK, 2 Cancel, 3 the ring drawn round OK, 4 to 6 the
# types (integer, rational, real number), 7 their caption, 8 and 9 the
# lower and upper bound, 10 the range box, 11 the bounds' caption.
resource 'DLOG' 13103 "Number Type"
  bounds 60 60 260 360
  proc 1
  visible false
  items 13103
  title "Number Type"
end

resource 'DITL' 13103 "Number Type"
  1  button    166 210 186 280  "OK"
  2  button    166 126 186 196  "Cancel"
  3  user      162 206 190 284  disabled
  4  radio     34 30 52 150  "Integer"
  5  radio     54 30 72 150  "Rational"
  6  radio     74 30 92 150  "Real number"
  7  static    10 20 28 200  "Numbers are:"  disabled
  8  edit      126 80 142 150  ""
  9  edit      126 200 142 270  ""
  10 checkbox  100 20 118 200  "Range of values"
  11 static    126 20 142 280  "From:                        to:"  disabled
end
