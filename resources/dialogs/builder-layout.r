# The builder's graphic layout (731) and its floating tool palette (738).
# The layout's items: 1 the content drawing over the vertical bar, 2 the
# horizontal bar's place, 3 the separator the layout area starts under,
# 4 and 12 the factors and events boxes, 5 the layout area, 7 the tool
# bar, 8 the name field, 9 the pop-up anchor, 10 the fixed trash can,
# 11 the palette magnet, 13 and 14 the opener boxes, 15 the notes. Items
# 1 to 3, 5, 7 and 10 are placed again whenever the window is sized.
resource 'DLOG' 731 "Layout"
  bounds 60 60 400 520
  proc 8
  visible false
  goAway true
  refCon 0
  items 731
  title "Layout"
end

resource 'DITL' 731 "Layout"
  #  kind      top left bottom right
  1  user      30  445 326  461         disabled
  2  user      325 41  341  446         disabled
  3  user      30  0   31   460         disabled
  4  checkbox  6   48  22   128  "Factors"
  5  user      31  42  325  444
  6  static    0   0   0    0    ""    disabled
  7  user      30  -1  341  42
  8  edit      -100 -100 -88 0   ""
  9  user      -100 -100 -84 -84        disabled
  10 user      301 422 317  438
  11 user      8   8   24   24
  12 checkbox  6   132 22   206  "Events"
  13 user      6   214 22   300
  14 user      6   304 22   380
  15 button    4   388 22   452  "Notes"
end

resource 'DLOG' 738 "Tools"
  bounds 80 20 380 66
  proc 1985
  visible false
  goAway true
  refCon 0
  items 738
  title ""
end

resource 'DITL' 738 "Tools"
  #  kind      top left bottom right
  1  user      0   0   300  46
end

# The explode animation's sound, one short pop per icon.
resource 'snd ' 731 "Pop"
  rate 22050
  tone 880 25 90
end
