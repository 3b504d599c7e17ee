# The Positions editor's menus. The screen output device knows a port's
# shape by the words "rect", "round" and "oval" in its "Shape" token, so
# the items hold those words, in this order.
resource 'MENU' 702
  title "Shape"
  item "rect"
  item "round rect"
  item "oval"
end
