# The start-up message: the text of a 'TEXT' resource ("Startup Message",
# once per version, or "Mandatory Startup Message", at every start) drawn
# into the user item 2; OK is item 1.
resource 'DLOG' 131 "Startup Message"
  bounds 80 80 420 560
  proc 1
  visible false
  goAway false
  refCon 0
  items 131
  title ""
  position alertPositionMainScreen
end

resource 'DITL' 131 "Startup Message"
  #  kind     top left bottom right
  1  button   306 390 326 460  "OK"
  2  user     14  14  294 466         disabled
end
