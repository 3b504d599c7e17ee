# Run-time keywords: the string-constant list EM_KEYWORDS, 'STR#' 10.
# Item n is slot n; the order of the items is what binds them to the code.
# The event-reference and duration words are the ones the builder and the
# devices write into scripts (read without regard to case): one text each.
#
# slot 0: EMNK - event reference: no event
# slot 1: EMTEK - trial level; duration: end the trial
# slot 2: EMTAK - duration: abort the trial
# slot 3: EMSTK - duration: ends by itself (the builder's and the devices' word)
# slot 4: EMFOOK - "ActiveUntil" word; end action of a condition duration
# slot 5: EMFOAK - "ActiveUntil" word; warned about when instances are unlimited
# slot 6: EMLK - the last event of the trial
# slot 7: EMUEK - name given back for a failed lookup
# slot 8: EMSK - name of every trial's start event
# slot 9: EMTDK - duration: name of the time-out condition entry
# slot 10: EMCMK - run mode: check
# slot 11: EMPMK - run mode: practice
# slot 12: EMSAEK - experiment flag 0x2
# slot 13: EMNCBDK - experiment flag: clears 0x1
# slot 14: EMABK - experiment flag 0x4
# slot 15: EMAEK - experiment flag 0x8
# slot 16: EMSIK - experiment flag 0x10
# slot 17: EMNSSK - experiment flag 0x20
# slot 18: EMNDSPK - experiment flag 0x40
# slot 19: EMORSBDK - experiment flag 0x80
# slot 20: EMPASK - experiment flag 0x100
# slot 21: EMSERPTK - experiment flag 0x200
# slot 22: EMDHCK - experiment flag 0x400
# slot 23: EMBARBK - experiment flag 0x800
# slot 24: EMDATAFILE - experiment flag 0x1000
# slot 25: EMMK - clear type 0x80
# slot 26: EMFCK - clear type 0x100
# slot 27: EMNCK - clear type 0x200
# slot 28: RTVOK - response-time option: the record goes to the variable only
# slot 29: EMSEK - duration: lasts to the end of the trial's schedule (the builder's word)
# slot 30: EMNEVK - duration: no time limit and no input condition (the builder's word)

resource 'STR#' 10 "Run-time keywords"
  "NONE"  # 0 EMNK
  "TRIAL_END"  # 1 EMTEK
  "TRIAL_ABORT"  # 2 EMTAK
  "SELF_TERMINATE"  # 3 EMSTK
  "FORCE_ONE"  # 4 EMFOOK
  "FORCE_ALL"  # 5 EMFOAK
  "LAST"  # 6 EMLK
  "UNKNOWN_EVENT"  # 7 EMUEK
  "START"  # 8 EMSK
  "TIME"  # 9 EMTDK
  "CHECK"  # 10 EMCMK
  "PRACTICE"  # 11 EMPMK
  "SAVE_AFTER_EACH"  # 12 EMSAEK
  "NO_CLEAR_BY_DEFAULT"  # 13 EMNCBDK
  "ALLOW_BREAK"  # 14 EMABK
  "ALLOW_EXIT"  # 15 EMAEK
  "SKIP_INSTRUCTIONS"  # 16 EMSIK
  "NO_STATISTICS"  # 17 EMNSSK
  "NO_DISPLAY"  # 18 EMNDSPK
  "ONSET_RELATIVE_TO_START"  # 19 EMORSBDK
  "PRELOAD_ALL_STIMULI"  # 20 EMPASK
  "SEPARATE_REPORT"  # 21 EMSERPTK
  "SHOW_CURSOR"  # 22 EMDHCK
  "BEEP_AT_REST"  # 23 EMBARBK
  "PORT_COLUMN"  # 24 EMDATAFILE
  "MASK"  # 25 EMMK
  "FORCE_CLEAR"  # 26 EMFCK
  "NO_CLEAR"  # 27 EMNCK
  "VARIABLE_ONLY"  # 28 RTVOK
  "SCHED_END"  # 29 EMSEK
  "NEVER"  # 30 EMNEVK
end
