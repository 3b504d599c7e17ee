# Screen messages: the string-constant list SCREEN_UTILS_MESSAGES, 'STR#' 16.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: SUSE - header of screen errors
# slot 1: SUSW - header of screen warnings
# slot 2: SUUWMM - bad work-port action
# slot 3: SUNAVDM - depth not available; asked, screen
# slot 4: SUNPM - picture missing; the name
# slot 5: SUNEMTKPM - no memory for a picture; the name
# slot 6: SUERPM - picture file unreadable; the name
# slot 7: SUSEM - SysEnvirons failed; the result
# slot 8: SUNMTSSM - screen save failed
# slot 9: SUUTROM - origin unreadable
# slot 10: SUWNMM - monitor list length
# slot 11: SUUMOM - bad order type; the type

resource 'STR#' 16 "Screen messages"
  "Screen Error"  # 0 SUSE
  "Screen Warning"  # 1 SUSW
  "Unrecognised work port action."  # 2 SUUWMM
  "A depth of %d bits is not available (the screen has %d)."  # 3 SUNAVDM
  "Unable to find the picture \"%.200s\"."  # 4 SUNPM
  "Not enough memory to keep the picture \"%.200s\"."  # 5 SUNEMTKPM
  "Unable to read the picture file \"%.200s\"."  # 6 SUERPM
  "Error %d reading the system environment."  # 7 SUSEM
  "Not enough memory to save the screen."  # 8 SUNMTSSM
  "Unable to read the origin: two numbers are needed."  # 9 SUUTROM
  "Wrong number of monitors in the monitor order."  # 10 SUWNMM
  "Unknown monitor order %d."  # 11 SUUMOM
end
