# The Positions editor's menus. The screen output device knows a port's
# shape by the words "rect", "round" and "oval" in its "Shape" token, so
# the items hold those words, in this order.
resource 'MENU' 702
  title "Shape"
  item "rect"
  item "round rect"
  item "oval"
end

# The sets of points the add dialog offers, in the order of their codes
# (1 none to 5 circle).
resource 'MENU' 715
  title "New Points"
  item "No Points"
  item "One Point"
  item "Square"
  item "Cross"
  item "Circle"
end
