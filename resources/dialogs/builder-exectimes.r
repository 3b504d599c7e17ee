# The execution-times window (src/builder_factors/setup/ExecTimesWindow):
# 1 the list of times and what runs at each, one pixel beyond the window on
# every side so that only its scroll bar and rows show.
resource 'DLOG' 751 "Execution Times"
  bounds 60 60 420 340
  proc 8
  visible false
  goAway true
  items 751
  title "Execution Times"
end

resource 'DITL' 751 "Execution Times"
  #  kind      top left bottom right
  1  user      -1  -1  361 281
end
