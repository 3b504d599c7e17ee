# Screen keywords: the string-constant list SCREEN_UTILS_KEYWORDS, 'STR#' 17.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: SUBSS - face bit 0x01
# slot 1: SUITS - face bit 0x02
# slot 2: SUUS - face bit 0x04
# slot 3: SUINS - face bits 0x03
# slot 4: SUOS - face bit 0x08
# slot 5: SUSS - face bit 0x10
# slot 6: SUCS - face bit 0x20
# slot 7: SUES - face bit 0x40
# slot 8: SUCPS - transfer mode 0
# slot 9: SUORS - transfer mode 1
# slot 10: SUXS - transfer mode 2
# slot 11: SUERS - transfer mode 3
# slot 12: SUICS - transfer mode 4
# slot 13: SUIOS - transfer mode 5
# slot 14: SUIXS - transfer mode 6
# slot 15: SUIES - transfer mode 7
# slot 16: SURS - colour
# slot 17: SUBCS - colour
# slot 18: SUGS - colour
# slot 19: SUCYS - colour
# slot 20: SUMS - colour
# slot 21: SUYS - colour
# slot 22: SUWS - colour
# slot 23: SUDCAS - attribute: default colour
# slot 24: SUFCAS - attribute: foreground colour
# slot 25: SUBCAS - attribute: background colour
# slot 26: SUOAS - attribute: origin
# slot 27: SUMNS - origin word: the main screen
# slot 28: SORGS - origin word: global
# slot 29: SUUPS - origin word: top
# slot 30: SULTS - origin word: left
# slot 31: SUTPS - origin word: top
# slot 32: SUMOS - attribute: monitor order
# slot 33: SURANS - monitor order: random
# slot 34: SUSQS - monitor order: sequential
# slot 35: SUROTS - monitor order: rotating
# slot 36: SUFLGS - attribute: screen flags
# slot 37: SUODMS - flag: debug on one monitor
# slot 38: SUMONS - flag: screen debugging
# slot 39: SUNDSPS - flag: no stimulus ports
# slot 40: SUEDSPS - flag: ports per event
# slot 41: SUNSSS - flag: do not save the screen
# slot 42: SUUSS - flag: an unusual screen is present
# slot 43: - - unused
# slot 44: - - unused
# slot 45: - - unused
# slot 46: SUPRTS - reference area: the port
# slot 47: SUBXS - reference area: the port
# slot 48: SUPRS - reference area: the parent

resource 'STR#' 17 "Screen keywords"
  "Bold"  # 0 SUBSS
  "Italic"  # 1 SUITS
  "Underline"  # 2 SUUS
  "Heavy"  # 3 SUINS
  "Outline"  # 4 SUOS
  "Shadow"  # 5 SUSS
  "Condense"  # 6 SUCS
  "Extend"  # 7 SUES
  "Copy"  # 8 SUCPS
  "Or"  # 9 SUORS
  "Xor"  # 10 SUXS
  "Erase"  # 11 SUERS
  "InvertCopy"  # 12 SUICS
  "InvertOr"  # 13 SUIOS
  "InvertXor"  # 14 SUIXS
  "InvertErase"  # 15 SUIES
  "Red"  # 16 SURS
  "Blue"  # 17 SUBCS
  "Green"  # 18 SUGS
  "Cyan"  # 19 SUCYS
  "Magenta"  # 20 SUMS
  "Yellow"  # 21 SUYS
  "White"  # 22 SUWS
  "DefaultColor"  # 23 SUDCAS
  "ForeColor"  # 24 SUFCAS
  "BackColor"  # 25 SUBCAS
  "Origin"  # 26 SUOAS
  "MainScreen"  # 27 SUMNS
  "Global"  # 28 SORGS
  "Upper"  # 29 SUUPS
  "Left"  # 30 SULTS
  "Top"  # 31 SUTPS
  "MonitorOrder"  # 32 SUMOS
  "Random"  # 33 SURANS
  "Sequential"  # 34 SUSQS
  "Rotate"  # 35 SUROTS
  "ScreenFlags"  # 36 SUFLGS
  "OneMonitor"  # 37 SUODMS
  "MonitorDebug"  # 38 SUMONS
  "NoPorts"  # 39 SUNDSPS
  "EventPorts"  # 40 SUEDSPS
  "NoSaveScreen"  # 41 SUNSSS
  "UnusualScreen"  # 42 SUUSS
  ""  # 43: unused
  ""  # 44: unused
  ""  # 45: unused
  "Port"  # 46 SUPRTS
  "Box"  # 47 SUBXS
  "Parent"  # 48 SUPRS
end
