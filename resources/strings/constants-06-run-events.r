# Run-time event messages: the string-constant list EM_EVENT_MESSAGES, 'STR#' 6.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: EMEMBEDL - nothing starts the trial; its position in the run
# slot 1: EMEMDNR - bad duration; the string, the event name
# slot 2: EMEMENIM - missing event name; the trial number
# slot 3: EMEMIENA - unknown event; the name, the trial number
# slot 4: EMEMIENU - bad event number; the value, the trial number
# slot 5: EMEMINFS - event out of range; the name, the string
# slot 6: EMEMITN - bad trial position; the caller, the position
# slot 7: EMEMNSEFS - event number out of range; n, the trial number, the string
# slot 8: EMEMNSOES - event name without operator; the string
# slot 9: EMEMNTDE - time-out without colon; the event name
# slot 10: EMEMTNV - trial status; the trial number, the status
# slot 11: EMEMUTPS - parse error; the string

resource 'STR#' 6 "Run-time event messages"
  "Nothing starts the trial at position %d of the run: no onset refers to the trial start and no trial action runs an event."  # 0 EMEMBEDL
  "The duration \"%.100s\" of event %.100s can't be read; 0 is used."  # 1 EMEMDNR
  "Trial %d: an event name is missing."  # 2 EMEMENIM
  "There is no event named \"%.100s\" in trial %d."  # 3 EMEMIENA
  "%d is no event reference (trial %d)."  # 4 EMEMIENU
  "Event %.100s lies outside the trial in \"%.200s\"."  # 5 EMEMINFS
  "%s: %d is no trial of the run."  # 6 EMEMITN
  "There is no event %d in trial %d (\"%.200s\")."  # 7 EMEMNSEFS
  "\"%.200s\" begins with an event name directly."  # 8 EMEMNSOES
  "The time-out of event %.100s lacks a ':'."  # 9 EMEMNTDE
  "Trial %d has an unknown status %d."  # 10 EMEMTNV
  "Unable to read \"%.200s\"."  # 11 EMEMUTPS
end
