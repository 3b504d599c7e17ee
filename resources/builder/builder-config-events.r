# Event types of the designer configuration ('evnt'), one per output
# device, named by the device's registration name and a priority that sets
# their order in the builder's menus. Fields: the prompt, the prompt of the
# directly edited attribute, the icon name, the default duration, the
# colour (red, green, blue), the flags (the types of accepted sub-stimuli
# between plus signs; "!" for no directly edited attribute), and the
# attribute items (definition name, attribute name, prompt, message
# addition, default override).

resource 'evnt' 128 "Text(10)"
  pstring "Text" "Stimulus" "" "1000"
  short 0 0 0
  pstring "+Text+"
  short 5
  pstring "Stimulus" "" "Stimulus" "" ""
  pstring "Duration" "" "Duration" "" ""
  pstring "Position" "" "Position" "" ""
  pstring "Style" "" "Style" "" ""
  pstring "Erase" "" "Erase" "" ""
end
resource 'evnt' 129 "Paragraph(15)"
  pstring "Paragraph" "Stimulus" "" "1000"
  short 0 0 32768
  pstring ""
  short 4
  pstring "Text" "Stimulus" "Text" "" ""
  pstring "Duration" "" "Duration" "" ""
  pstring "Position" "" "Position" "" ""
  pstring "Style" "" "Style" "" ""
end
resource 'evnt' 130 "Pict(20)"
  pstring "Picture" "Picture" "" "1000"
  short 32768 0 0
  pstring ""
  short 3
  pstring "Picture" "Stimulus" "Picture" "" ""
  pstring "Duration" "" "Duration" "" ""
  pstring "Position" "" "Position" "" ""
end
resource 'evnt' 131 "Document(25)"
  pstring "Document" "Stimulus" "" "1000"
  short 0 32768 0
  pstring ""
  short 2
  pstring "File" "Stimulus" "Document" "" ""
  pstring "Duration" "" "Duration" "" ""
end
resource 'evnt' 132 "SoundLabel(30)"
  pstring "Sound" "Stimulus" "" "1000"
  short 0 32768 32768
  pstring ""
  short 2
  pstring "Stimulus" "" "Sound" "" ""
  pstring "Duration" "" "Duration" "" ""
end
resource 'evnt' 133 "Movie(35)"
  pstring "Movie" "Stimulus" "" "0"
  short 32768 0 32768
  pstring ""
  short 3
  pstring "File" "Stimulus" "Movie" "" ""
  pstring "Duration" "" "Duration" "" ""
  pstring "Position" "" "Position" "" ""
end
resource 'evnt' 134 "KeySequence(40)"
  pstring "Keys" "Stimulus" "" "0"
  short 16384 16384 16384
  pstring ""
  short 1
  pstring "Stimulus" "" "Keys" "" ""
end
resource 'evnt' 135 "BBox(60)"
  pstring "Button Box" "Stimulus" "" "0"
  short 32768 32768 0
  pstring "!"
  short 1
  pstring "Value" "Stimulus" "Lines" "" ""
end
resource 'evnt' 136 "USBBBox(61)"
  pstring "USB Button Box" "Stimulus" "" "0"
  short 32768 32768 0
  pstring "!"
  short 1
  pstring "Value" "Stimulus" "Lines" "" ""
end
resource 'evnt' 137 "SerialComm(70)"
  pstring "Serial Output" "Stimulus" "" "0"
  short 0 0 0
  pstring ""
  short 2
  pstring "Value" "Stimulus" "Data" "" ""
  pstring "Port" "" "Port" "" ""
end
resource 'evnt' 138 "NetStation(71)"
  pstring "Net Station" "Stimulus" "" "0"
  short 0 0 0
  pstring ""
  short 1
  pstring "Value" "Stimulus" "Event Code" "" ""
end
