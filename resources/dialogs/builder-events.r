# The event duration and condition window
# (src/builder_layout/events/EventDurationDialog.cpp): 1 the kind pop-up's
# label, 2 the milliseconds field, 3 the kind pop-up, 4 the device list
# (its scroll bar inside the item's right edge), 5 the label shown instead
# of the pop-up for condition lists, 6 and 7 the time-out check box and
# value (kept hidden).
resource 'DLOG' 722 "Duration"
  bounds 80 80 300 420
  proc 4
  visible false
  goAway true
  refCon 0
  items 722
  title "Duration"
end

resource 'DITL' 722 "Duration"
  #  kind      top left bottom right
  1  static    12  10  28  68   "Ends by:"  disabled
  2  edit      12  244 28  300  ""
  3  user      10  70  30  234
  4  user      40  0   200 340
  5  static    12  10  28  330  "Ends when one of these inputs comes:"  disabled
  6  checkbox  204 10  220 100  "Time out"
  7  edit      204 108 220 164  ""
end

# The action list window (src/builder_layout/actions/ActionListWindow.cpp):
# 1 Open, 2 the list of calls (its scroll bar inside the item's right
# edge), 3 unused, 4 the "New" pull-down of action types, 5 the default item's
# outline.
resource 'DLOG' 739 "Action List"
  bounds 80 80 320 400
  proc 4
  visible false
  goAway true
  refCon 0
  items 739
  title "Actions"
end

resource 'DITL' 739 "Action List"
  #  kind      top left bottom right
  1  button    8   246 28  306  "Open"
  2  user      38  0   240 320
  3  user      0   0   0   0    disabled
  4  user      10  10  26  60
  5  user      4   242 32  310  disabled
end

# The condition/action pairs window
# (src/builder_layout/actions/ConditionActionWindow.cpp): 1 Open, 2 the
# two-column list, 3 the mark between the columns, 4 the "New" pull-down
# of action types, 5 the default item's outline, 7 to 9 the status pair
# and its label, 10 New Pair, 11 and 12 the bottom and right edges, 13 the
# until pop-up, 14 its event submenu pop-up, 15 and 17 their labels, 16
# the Instances field.
resource 'DLOG' 732 "Actions"
  bounds 60 60 380 520
  proc 8
  visible false
  goAway true
  refCon 0
  items 732
  title "Actions"
end

resource 'DITL' 732 "Actions"
  #  kind      top left bottom right
  1  button    258 390 278 450  "Open"
  2  user      36  0   250 460
  3  user      16  226 28  234  disabled
  4  user      10  240 26  300
  5  user      254 386 282 454  disabled
  6  user      0   0   0   0    disabled
  7  user      258 10  276 150
  8  static    258 154 274 200  "value"  disabled
  9  user      258 204 276 380
  10 button    8   370 28  450  "New Pair"
  11 user      319 0   320 1    disabled
  12 user      0   459 1   460  disabled
  13 user      290 60  308 180
  14 user      290 186 308 330
  15 static    290 10  306 56   "Until:"  disabled
  16 edit      290 400 306 450  ""
  17 static    290 336 306 396  "Instances:"  disabled
end
