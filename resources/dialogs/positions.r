# The Positions editor's controls window (src/attributes/ports): 1 OK,
# 2 Cancel, 3 add a port, 4 add points, 5 delete, 6 the ring drawn round
# OK, 7 the ports and 8 the points (lists), 11 and 12 the name columns of
# their rows (their height is the row height), 13 and 14 the "Display"
# check columns, 15 and 16 the labels over them, 17 make current, 18 the
# alignment point. Items 9 and 10 are unused. It floats over the
# experiment window, so it has a drag bar; the editor places it.
resource 'DLOG' 9111 "Positions Controls"
  bounds 40 6 426 276
  proc 4
  visible false
  goAway false
  refCon 0
  items 9111
  title "Positions"
end

resource 'DITL' 9111 "Positions Controls"
  #  kind      top left bottom right
  1  button    356 190 376 260  "OK"
  2  button    356 106 376 176  "Cancel"
  3  button    296 10  316 90   "Add Port…"
  4  button    296 95  316 175  "Add Points…"
  5  button    296 180 316 260  "Delete"
  6  user      356 190 376 260  disabled
  7  user      22  10  142 260
  8  user      166 10  286 260
  9  user      0   0   0   0    disabled
  10 user      0   0   0   0    disabled
  11 user      22  30  38  245  disabled
  12 user      166 30  182 245  disabled
  13 user      22  10  38  30   disabled
  14 user      166 10  182 30   disabled
  15 user      4   8   20  60   disabled
  16 user      148 8   164 60   disabled
  17 button    324 10  344 130  "Make Current"
  18 button    324 140 344 260  "Alignment…"
end
