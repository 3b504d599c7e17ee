# Attribute definitions of the designer configuration ('attr'), named by
# the definition name that attribute items give. Fields: the editor, the
# message handed to it, the default value, a text not used, and the flags
# (first character "M": several values; second character "0": the editor
# is not run in its smart mode).

resource 'attr' 128 "Stimulus"
  pstring "Field" "" "" "" ""
end
resource 'attr' 129 "Duration"
  pstring "EventDuration" "" "1000" "" ""
end
resource 'attr' 130 "Onset"
  pstring "Field" "" "" "" "x0"
end
resource 'attr' 131 "Input"
  pstring "InputDevices" "" "" "" "M0"
end
# A backslash default makes a literal value start empty: "Unset" would be
# read as a damaged pair.
resource 'attr' 132 "Actions"
  pstring "Actions" "" "\\" "" "M"
end
resource 'attr' 133 "Tag"
  pstring "Field" "" "" "" "x0"
end
resource 'attr' 134 "Events"
  pstring "EntryList" "" "" "" "M"
end
resource 'attr' 135 "Weight"
  pstring "Field" "" "1" "" "x0"
end
resource 'attr' 136 "Position"
  pstring "Positions" "" "" "" ""
end
resource 'attr' 137 "Style"
  pstring "Style" "" "" "" ""
end
resource 'attr' 138 "Picture"
  pstring "Picture" "" "" "" ""
end
resource 'attr' 139 "File"
  pstring "FileLists" "" "" "" ""
end
resource 'attr' 140 "Erase"
  pstring "Buttons" "\rButtons: Yes No" "Yes" "" "x0"
end
resource 'attr' 141 "Port"
  pstring "Field" "" "" "" "x0"
end
resource 'attr' 142 "Value"
  pstring "Field" "" "" "" "x0"
end
resource 'attr' 143 "Event"
  pstring "EntryList" "" "" "" "x0"
end
resource 'attr' 144 "Variable"
  pstring "Variables" "" "" "" "x0"
end
resource 'attr' 145 "Condition"
  pstring "Field" "" "" "" "x0"
end
resource 'attr' 146 "Format"
  pstring "Field" "" "" "" "x0"
end
resource 'attr' 147 "Factors"
  pstring "EntryList" "" "" "" "M0"
end
resource 'attr' 148 "Groups"
  pstring "EntryList" "" "" "" "M0"
end
resource 'attr' 149 "Subjects"
  pstring "Field" "" "1" "" "x0"
end
resource 'attr' 150 "DataFile"
  pstring "MakeFileName" "" "" "" "x0"
end
resource 'attr' 151 "LogFile"
  pstring "MakeFileName" "" "" "" "x0"
end
resource 'attr' 152 "Timer"
  pstring "Timers" "" "" "" "x0"
end
resource 'attr' 153 "Command"
  pstring "Field" "" "" "" "x0"
end
resource 'attr' 154 "Number"
  pstring "Field" "" "0" "" "x0"
end
resource 'attr' 155 "Text"
  pstring "Field" "" "" "" ""
end
# A pair's condition: input conditions only, of the devices offered for
# actions.
resource 'attr' 156 "Conditions"
  pstring "EventDuration" "ForceMask Act" "\\" "" "M0"
end
