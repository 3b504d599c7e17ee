# The template of the dialogs described by script entries: the buttons run
# along the top, so that the parts' items can be appended below them; an
# asynchronous dialog hides them (all three when it has no defaults) and
# starts 8 pixels high. The kernel chooses the window's kind and size.
resource 'DLOG' 1600 "Custom Template"
  bounds 0 0 40 360
  proc 5
  visible false
  goAway false
  refCon 0
  items 1600
  title ""
end

resource 'DITL' 1600 "Custom Template"
  #  kind     top left bottom right
  1  button   10  280 30  350  "OK"
  2  button   10  200 30  270  "Cancel"
  3  button   10  10  30  90   "Defaults"
end
