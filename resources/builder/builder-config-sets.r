# The named attribute sets of the designer configuration ('othr': the
# attributes every event, trial type, experiment and action has, and the
# sets "Misc" and "DataTypes"), laid out like event types, and further
# experiment attributes ('expa', taken in file order after the set's own;
# each one short attribute item named by the resource).

resource 'othr' 128 "Event"
  pstring "" "" "" ""
  short 0 0 0
  pstring ""
  short 5
  pstring "Onset" "" "Onset" "" ""
  pstring "Duration" "" "Duration" "" ""
  pstring "Input" "" "Input" "" ""
  pstring "Actions" "" "Actions" "" ""
  pstring "Tag" "" "Tag" "" ""
end
resource 'othr' 129 "TrialType"
  pstring "" "" "" ""
  short 0 0 0
  pstring ""
  short 2
  pstring "Events" "" "Events" "" ""
  pstring "Weight" "" "Weight" "" ""
end
resource 'othr' 130 "Experiment"
  pstring "" "" "" ""
  short 0 0 0
  pstring ""
  short 4
  pstring "Format" "" "Format" "" ""
  pstring "Factors" "" "Factors" "" ""
  pstring "Groups" "" "Groups" "" ""
  pstring "Subjects" "" "Subjects" "" ""
end
resource 'othr' 131 "Action"
  pstring "" "" "" ""
  short 0 0 0
  pstring ""
  short 2
  pstring "Event" "" "Event" "" ""
  pstring "Value" "" "Value" "" ""
end
resource 'othr' 132 "Misc"
  pstring "" "" "" ""
  short 0 0 0
  pstring ""
  short 2
  pstring "Text" "" "Text" "" ""
  pstring "Number" "" "Number" "" ""
end
resource 'othr' 133 "DataTypes"
  pstring "" "" "" ""
  short 0 0 0
  pstring ""
  short 3
  pstring "Text" "" "Text" "" ""
  pstring "Number" "" "Number" "" ""
  pstring "File" "" "File" "" ""
end

resource 'expa' 128 "DataFile"
  pstring "" "Data File" "" ""
end
resource 'expa' 129 "LogFile"
  pstring "" "Log File" "" ""
end
# The devices the run listens to; a new list starts with the keyboard.
resource 'expa' 130 "InputDevices"
  pstring "Input" "Input Devices" "" "Key"
end
