# Run-time action messages: the string-constant list EM_FUNCTION_MESSAGES, 'STR#' 8.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: EMFMWNP - parameter count above the row; the name
# slot 1: EMFMRTVOBNVS - variable-only option; the name, the event, trial
# slot 2: EMFMRRTENYO - relative event not run; the name, the event
# slot 3: EMFMTFPNGR - parameter count; name, count, expected, trial, event name
# slot 4: EMFMNLS - no list; the name, trial, event number
# slot 5: EMFMAINAL - not a list; name, trial, event name
# slot 6: EMFMIANAN - index type; name, trial, event name
# slot 7: EMFMTDMIA - item type; name, trial, event name
# slot 8: EMFMECPA - no module answered; type and message code characters
# slot 9: EMFMTPS - onset not reported; trial, event
# slot 10: EMFMCPOOR - chance out of range; name, p
# slot 11: EMFMFNSES - KillAction without an action or an event; name, trial, event
# slot 12: EMFMERPNS - missing event parameter; name, trial, event
# slot 13: EMFMTMFP - surplus parameters; count, action word, name, trial, event
# slot 14: EMFMIILW - unlimited instances; action word, name, trial, event
# slot 15: EMFMFNIM - empty action name
# slot 16: EMFMIFN - unknown action; the name
# slot 17: EMFMUAF - a function that no row of the action table holds

resource 'STR#' 8 "Run-time action messages"
  "Too many parameters for %.100s."  # 0 EMFMWNP
  "%.100s in event %.100s (trial %d): only a variable is allowed, and none is given."  # 1 EMFMRTVOBNVS
  "%.100s: the event %.100s has not run yet."  # 2 EMFMRRTENYO
  "%.100s got %d parameters, %d expected (trial %d, event %.100s)."  # 3 EMFMTFPNGR
  "%.100s: no list given (trial %d, event %d)."  # 4 EMFMNLS
  "%.100s: the value is no list (trial %d, event %.100s)."  # 5 EMFMAINAL
  "%.100s: the index is no number (trial %d, event %.100s)."  # 6 EMFMIANAN
  "%.100s: the item type differs from the list's (trial %d, event %.100s)."  # 7 EMFMTDMIA
  "No module answered the message '%c%c%c%c' '%c%c%c%c'."  # 8 EMFMECPA
  "Trial %d: event %.100s did not start within one second."  # 9 EMFMTPS
  "%.100s: the chance %f lies outside 0 to 1."  # 10 EMFMCPOOR
  "%.100s: neither an action nor an event is given (trial %d, event %.100s)."  # 11 EMFMFNSES
  "%.100s: an event parameter is missing (trial %d, event %.100s)."  # 12 EMFMERPNS
  "%d parameters too many in the %.100s %.100s (trial %d, event %.100s)."  # 13 EMFMTMFP
  "The %.100s %.100s has unlimited instances (trial %d, event %.100s)."  # 14 EMFMIILW
  "An action name is missing."  # 15 EMFMFNIM
  "There is no action named \"%.100s\"."  # 16 EMFMIFN
  "An action function is missing from the action table."  # 17 EMFMUAF
end
