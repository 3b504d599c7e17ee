# The standard data file's texts: 'STR#' "StdDFIL Strings" and its
# "DataFields" keywords, 'STR#' "StdDFIL Keywords". Item n is the slot of the
# same number in src/foundations/messages/StringConstants.h (namespaces
# stddfil_strings and stddfil_keywords); the order binds them to the code.
#
# The headings and statistics texts end up in users' data files, and their
# analysis scripts read them: change them only with care.
# The keywords are looked for as parts of the upper-cased "DataFields"
# text, so none may be a part of another.

resource 'STR#' 10130 "StdDFIL Strings"
  "There is no variable named \"%.200s\" for the DataVariables of the data file."  # 0 SDDVNM
  "Trial"  # 1 SDTRH
  "Run"  # 2 SDRH
  "Condition"  # 3 SDCH
  "Stimulus"  # 4 SDSH
  "Tag"  # 5 SDEH
  "PutUpBy"  # 6 SDPUBH
  "RemovedBy"  # 7 SDRBH
  "During"  # 8 SDDH
  "RelativeTo"  # 9 SDRTH
  "Onset"  # 10 SDOH
  "Label"  # 11 SDRLH
  "Time"  # 12 SDTH
  "Port"  # 13 SDBD
  " SUMMARY TIMING STATISTICS:"  # 14 SDSTSH
  "Event"  # 15 SDEVH
  "Average Onset"  # 16 SDAOH
  "Average Duration"  # 17 SDADH
  "Trials averaged:"  # 18 SDNTAH
  "Total trials averaged:"  # 19 SDTTAH
  "Total trials run:"  # 20 SDTTRH
  "Note: only complete trials that ran are averaged."  # 21 SDDN
  "No Response"  # 22 SDNAK
  "No trials could be averaged."  # 23 SDNTFM
  "Data Output Error"  # 24 SDDOE
  "Data Output Warning"  # 25 SDDOW
  "Error opening data file: %.200s"  # 26 SDOPE
  "Save experiment data as:"  # 27 SDSAVE
  "%s Data"  # 28 SDPROP
  "Unable to open data file: %.200s"  # 29 SDUNOP
  "\t\tDataFile: %s\r"  # 30 SDLOG
  "Error writing data file.  The disk is probably full."  # 31 SDFULL
  "Volume \"%s\" is almost full.  If it fills up I won't be able to store data."  # 32 SDVOLF
  "Error %hd getting info on data file volume."  # 33 SDVOLE
  "Continue"  # 34 SDCONT
end

resource 'STR#' 10131 "StdDFIL Keywords"
  "RUN_LABEL"  # 0 RULDFK
  "STIMULUS"  # 1 SDFK
  "EVENT_TAG"  # 2 ETDFK
  "PUT_UP_BY"  # 3 PUBDFK
  "REMOVED_BY"  # 4 RBDFK
  "DURING"  # 5 DDFK
  "RELATIVE_TO"  # 6 RTDFK
  "RESPONSE_LABEL"  # 7 RLDFK
  "ONSETS"  # 8 ODFK
  "SUMMARY_STATS"  # 9 TSDFK
  "FULL_STATS"  # 10 FTSDFK
  "NO_HEADER"  # 11 NHDFK
end
