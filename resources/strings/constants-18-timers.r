# Timer manager messages: the string-constant list TIMR_MGR_MESSAGES, 'STR#' 18.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: TMDTN - the default timer (always present)
# slot 1: TMTW - header of timer warnings
# slot 2: TMTE - header of timer errors
# slot 3: TMNTS - no timer named
# slot 4: TMTNFND - neither registered; the name
# slot 5: TMTNFMD - named timer missing; the name

resource 'STR#' 18 "Timer manager messages"
  "Macintosh"  # 0 TMDTN
  "Timer Warning"  # 1 TMTW
  "Timer Error"  # 2 TMTE
  "No timer is named; the default timer will be used."  # 3 TMNTS
  "The timer \"%.100s\" can't be found, nor the default timer."  # 4 TMTNFND
  "The timer \"%.100s\" can't be found; the default timer will be used."  # 5 TMTNFMD
end
