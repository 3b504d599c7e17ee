# Run-time data file strings: the string-constant list EM_DATA_STRINGS, 'STR#' 20.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: - - data file heading
# slot 1: - - data file heading
# slot 2: - - data file heading
# slot 3: - - data file heading
# slot 4: - - data file heading

resource 'STR#' 20 "Run-time data file strings"
  "Subject"  # 0
  "Trial"  # 1
  "Event"  # 2
  "Response"  # 3
  "RT"  # 4
end
