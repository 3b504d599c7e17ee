# Run-time data file strings: the string-constant list EM_DATA_STRINGS, 'STR#' 20.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: - - data file heading
# slot 1: - - data file heading
# slot 2: - - data file heading
# slot 3: - - data file heading
# slot 4: - - data file heading
# slots 5 to 7: the data-filter manager's header and messages (em_data_strings)

resource 'STR#' 20 "Run-time data file strings"
  "Subject"  # 0
  "Trial"  # 1
  "Event"  # 2
  "Response"  # 3
  "RT"  # 4
  "Data Filter Manager"  # 5 DFMH
  "%s is not a data filter."  # 6 DFNF
  "No data filter named \"%.200s\" could be loaded: it will record nothing in this run."  # 7 DFNL
end
