# Action types of the designer configuration ('actn'): the script actions
# the builder offers, named by the action and a priority. Fields: the
# prompt, the icon name, the flags, and the parameters in order as short
# attribute items (definition name, prompt, message addition, default
# override).

resource 'actn' 128 "RunEvent(10)"
  pstring "" "" ""
  short 1
  pstring "Event" "Event" "" ""
end
resource 'actn' 129 "EndEvent(10)"
  pstring "" "" ""
  short 1
  pstring "Event" "Event" "" ""
end
resource 'actn' 130 "AbortEvent(10)"
  pstring "" "" ""
  short 1
  pstring "Event" "Event" "" ""
end
resource 'actn' 131 "ShowStim(20)"
  pstring "" "" ""
  short 2
  pstring "Event" "Event" "" ""
  pstring "Stimulus" "Stimulus" "" ""
end
resource 'actn' 132 "ClearStim(20)"
  pstring "" "" ""
  short 1
  pstring "Event" "Event" "" ""
end
resource 'actn' 133 "RT(30)"
  pstring "" "" ""
  short 0
end
resource 'actn' 134 "QuitTrial(30)"
  pstring "" "" ""
  short 0
end
resource 'actn' 135 "SetVar(40)"
  pstring "" "" ""
  short 2
  pstring "Variable" "Variable" "" ""
  pstring "Value" "Value" "" ""
end
resource 'actn' 136 "BBoxOut(60)"
  pstring "" "" ""
  short 1
  pstring "Value" "Lines" "" ""
end
resource 'actn' 137 "USBBBoxComm(61)"
  pstring "" "" ""
  short 2
  pstring "Command" "Command" "" ""
  pstring "Value" "Value" "" ""
end
