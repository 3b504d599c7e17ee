# Run-time general messages: the string-constant list EM_GENERAL_MESSAGES, 'STR#' 5.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: EMGME - header of run errors
# slot 1: EMGMW - header of run warnings
# slot 2: EMGMM - header of run notices
# slot 3: EMGMRM - rest text
# slot 4: EMGMBRM - break question
# slot 5: EMGMRE - run record allocation failed
# slot 6: EMGMCOR - a count outside 0 to 32767; the value, the attribute

resource 'STR#' 5 "Run-time general messages"
  "Experiment Error"  # 0 EMGME
  "Experiment Warning"  # 1 EMGMW
  "Experiment Message"  # 2 EMGMM
  "Take a short rest. The experiment goes on in a moment."  # 3 EMGMRM
  "The experiment was interrupted. Continue or stop it?"  # 4 EMGMBRM
  "Not enough memory for the trial's run records."  # 5 EMGMRE
  "The count %.60s of \"%.60s\" is outside 0 to 32767; it is not used."  # 6 EMGMCOR
end
