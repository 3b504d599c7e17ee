# Trial and event attribute names: the string-constant list IMS_KEYWORDS, 'STR#' 11.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: IMSEXFK - experiment attribute: flag keywords
# slot 1: IMSNRK - experiment attribute: trials between rests
# slot 2: IMSTDK - experiment attribute: the timer
# slot 3: IMSIDK - experiment attribute: the input devices
# slot 4: IMSRPDK - experiment attribute: rest length in ms
# slot 5: IMSMLTK - trial attribute: minimum load time
# slot 6: IMSCNK - trial attribute: condition name
# slot 7: IMSENK - event attribute: name
# slot 8: IMSETGK - event attribute: tag
# slot 9: IMSEVTK - event attribute: output device
# slot 10: IMSORK - event attribute: onset reference
# slot 11: IMSENRK - event attribute: end reference
# slot 12: IMSCTK - event attribute: clear type
# slot 13: IMSDK - event attribute: duration
# slot 14: IMSLK - event attribute: load time
# slot 15: IMSTK - "%s%ss" with the action word: TrialActions
# slot 16: IMSEVK - "%s%ss" with the action word: EventActions
# slot 17: IMSAK - action word

resource 'STR#' 11 "Trial and event attribute names"
  "Flags"  # 0 IMSEXFK
  "NumRests"  # 1 IMSNRK
  "Timer"  # 2 IMSTDK
  "InputDevices"  # 3 IMSIDK
  "RestPeriod"  # 4 IMSRPDK
  "MinLoadTime"  # 5 IMSMLTK
  "ConditionName"  # 6 IMSCNK
  "EventName"  # 7 IMSENK
  "Tag"  # 8 IMSETGK
  "EventType"  # 9 IMSEVTK
  "Onset"  # 10 IMSORK
  "End"  # 11 IMSENRK
  "ClearType"  # 12 IMSCTK
  "Duration"  # 13 IMSDK
  "LoadTime"  # 14 IMSLK
  "Trial"  # 15 IMSTK
  "Event"  # 16 IMSEVK
  "Action"  # 17 IMSAK
end
