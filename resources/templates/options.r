# The default options: "Built-in Default Options" completes a missing or
# short stored record; 'OPTN' 128 is copied into a new settings file as its
# current options and its defaults for new projects. 132 bytes, big-endian,
# two bytes a field except historicalNUseless (4) and defFileName (32).
resource 'OPTN' 128 "Default Options"
  hex FFFF 0000 00000000 0003 0001 0002                      # autoSave -1 .. imsFileFormat 2
  hex 0000000000000000 0000000000000000 0000000000000000 0000000000000000  # defFileName
  hex 0001 0000 0000 0000 0000 0000 0000 0001 0000           # wrapAround .. extraOptionE
  hex 0000 0000 0001 0001 0002 0001 0001 0001 0000 0001      # caseSensitiveSearch .. askObjName
  hex 0000 0000 0001 0001 0001 0000 0000 0000 0000 0000      # extraOption1 .. paletteMagnet
  hex 0001 0000 0000 0001 0000 0000 0000 0000                # eventsDisplayed .. helpSearchText
  hex 0000 0000 0000 0000 0000 0000                          # tableChooserOpen .. extraOption_m
end

resource 'OPTN' 129 "Built-in Default Options"
  hex FFFF 0000 00000000 0003 0001 0002
  hex 0000000000000000 0000000000000000 0000000000000000 0000000000000000
  hex 0001 0000 0000 0000 0000 0000 0000 0001 0000
  hex 0000 0000 0001 0001 0002 0001 0001 0001 0000 0001
  hex 0000 0000 0001 0001 0001 0000 0000 0000 0000 0000
  hex 0001 0000 0000 0001 0000 0000 0000 0000
  hex 0000 0000 0000 0000 0000 0000
end
