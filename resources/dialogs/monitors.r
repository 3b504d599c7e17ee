# The event and variable monitor windows: modeless dialogs whose one item
# is a disabled user item; the code lays a text list over the whole window.
resource 'DLOG' 1000 "Event Monitor"
  bounds 40 420 300 720
  proc 4
  visible false
  goAway true
  refCon 0
  items 1000
  title "Event Monitor"
end

resource 'DITL' 1000 "Event Monitor"
  #  kind  top left bottom right
  1  user  0   0    1      1  disabled
end

resource 'DLOG' 1010 "Variable Monitor"
  bounds 320 420 520 720
  proc 4
  visible false
  goAway true
  refCon 0
  items 1010
  title "Variable Monitor"
end

resource 'DITL' 1010 "Variable Monitor"
  #  kind  top left bottom right
  1  user  0   0    1      1  disabled
end
