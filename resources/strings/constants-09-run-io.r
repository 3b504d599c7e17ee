# Run-time input and output messages: the string-constant list EM_IO_MESSAGES, 'STR#' 9.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: EMIOMECL - LOG line of a check run; the title
# slot 1: EMIOMERL - LOG line of a real run (read back); the title
# slot 2: EMIOMEPL - LOG line of a practice run; the title
# slot 3: EMIOMNTRL - LOG line at the end of a run; the number of trials
# slot 4: EMIOMUTORF - resource file open failed; the name
# slot 5: EMIOMLSTM - progress text of stimulus loading
# slot 6: EMIOMUTOF - document file open failed; the name
# slot 7: EMIOMTEAE - no text record
# slot 8: EMIOMICM - invitation to go on
# slot 9: EMIOMBBN - break button: go on
# slot 10: EMIOMCBN - break button: stop
# slot 11: EMIOMSWNBS - stimulus never shown; trial, event
# slot 12: EMIOMRNE - LOG line after a run that never ended; its data file, the rows it holds
# slot 13: EMIOMRNEN - the same for a run that named no data file
# slot 14: EMIOMRNEU - the same when its data file cannot be read; the file

resource 'STR#' 9 "Run-time input and output messages"
  "\tExperimentCheck: \"%s\"\r"  # 0 EMIOMECL
  "\tExperimentRun: \"%s\"\r"  # 1 EMIOMERL
  "\tExperimentPractice: \"%s\"\r"  # 2 EMIOMEPL
  "\tTrialsRun: %d\r"  # 3 EMIOMNTRL
  "Unable to open the resource file \"%.200s\"."  # 4 EMIOMUTORF
  "Loading stimuli..."  # 5 EMIOMLSTM
  "Unable to open the file \"%.200s\"."  # 6 EMIOMUTOF
  "Unable to show the document."  # 7 EMIOMTEAE
  "\r\rPress any key to go on."  # 8 EMIOMICM
  "Continue"  # 9 EMIOMBBN
  "Stop"  # 10 EMIOMCBN
  "Trial %d: event %.100s has no duration and is cleared at once, so its stimulus is never shown."  # 11 EMIOMSWNBS
  "\tRunNotEnded: the run above ended without its end (killed or crashed); rows kept in its data file \"%.200s\": %ld\r"  # 12 EMIOMRNE
  "\tRunNotEnded: the run above ended without its end (killed or crashed); it named no data file\r"  # 13 EMIOMRNEN
  "\tRunNotEnded: the run above ended without its end (killed or crashed); its data file \"%.200s\" cannot be read\r"  # 14 EMIOMRNEU
end
