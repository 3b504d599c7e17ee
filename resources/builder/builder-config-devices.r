# Input device types ('inpt'): prompt, icon name, the editor of the
# condition, its message, the default condition, the no-condition entry,
# the flags ("CanEnable": offered in the input devices' list; "Dur",
# "Act": offered as conditions of durations and of actions). The default
# condition is what a device ticked in the duration dialog waits for, so it
# must be one its device can meet: an empty one would never end the event.
resource 'inpt' 128 "Key(10)"
  pstring "Keyboard" "" "KeyState" "" "Any" "No Key" "CanEnable Dur Act"
end
resource 'inpt' 129 "Mouse(20)"
  pstring "Mouse" "" "MouseState" "" "Click" "No Click" "CanEnable Dur Act"
end
resource 'inpt' 130 "Sound(30)"
  pstring "Voice Key" "" "" "" "" "No Sound" "CanEnable Dur Act"
end
resource 'inpt' 131 "When(40)"
  pstring "Variable" "" "" "" "" "Never" "Dur Act"
end
resource 'inpt' 132 "BBox(60)"
  pstring "Button Box" "" "BBox" "" "" "No Button" "CanEnable Dur Act"
end
resource 'inpt' 133 "USBBBox(61)"
  pstring "USB Button Box" "" "USBBBox" "" "" "No Button" "CanEnable Dur Act"
end

# Timers ('timr'): prompt, icon name, flags.
resource 'timr' 128 "Macintosh(10)"
  pstring "Built-in Clock" "" ""
end
resource 'timr' 129 "BBox(60)"
  pstring "Button Box Clock" "" ""
end
resource 'timr' 130 "USBBBox(61)"
  pstring "USB Button Box Clock" "" ""
end

# Data filters ('dfil'): prompt, icon name.
resource 'dfil' 128 "StandardData(10)"
  pstring "Standard Data" ""
end
resource 'dfil' 129 "NetStation(60)"
  pstring "Net Station Data" ""
end

# Cell order procedures ('ordr') and cell deletion procedures ('dele') of
# factor tables, named by their module: prompt, icon name, editor, message,
# flags.
resource 'ordr' 128 "Random(10)"
  pstring "Random" "" "" "" ""
end
resource 'ordr' 129 "Sequential(20)"
  pstring "Sequential" "" "" "" ""
end
resource 'ordr' 130 "BlockingRandom(30)"
  pstring "Blocking Random" "" "" "" ""
end
resource 'ordr' 131 "BlockingSequential(40)"
  pstring "Blocking Sequential" "" "" "" ""
end
resource 'ordr' 132 "RandomWithReplace(50)"
  pstring "Random with Replacement" "" "" "" ""
end
resource 'ordr' 133 "CycleRandom(60)"
  pstring "Cycle Random" "" "" "" ""
end
resource 'ordr' 134 "LeastUsedRandom(70)"
  pstring "Least Used Random" "" "" "" ""
end
resource 'dele' 128 "Direct(10)"
  pstring "Direct" "" "" "" ""
end
resource 'dele' 129 "LatinSquare(20)"
  pstring "Latin Square" "" "" "" ""
end
resource 'dele' 130 "LatinSquareOnNested(30)"
  pstring "Latin Square on Nested" "" "" "" ""
end
resource 'dele' 131 "BetweenSubjects(40)"
  pstring "Between Subjects" "" "" "" ""
end

# Experiment flags ('eflg'): prompt, icon name.
resource 'eflg' 128 "PracticeFirst"
  pstring "Practice Trials First" ""
end
resource 'eflg' 129 "NoDataFile"
  pstring "Write No Data File" ""
end
