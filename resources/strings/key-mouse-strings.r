# The keyboard and mouse devices' texts: 'STR#' "KeyIDEV Strings" and
# "MouseIDEV Strings". Item n is the slot of the same number in
# src/foundations/messages/StringConstants.h (namespaces key_strings and
# mouse_strings); the order of the items is what binds them to the code.
#
# Key conditions are searched for these words without regard to case, as
# parts of a token ("CMD-OPT-x"); the data file writes the key names back
# the same way ("[CMD-a]"). Mouse conditions compare whole tokens.

resource 'STR#' 10120 "KeyIDEV Strings"
  "Keyboard Input Device"  # 0 KIE
  "More than ten keys changed at once: the keyboard cannot be read.{K3}"  # 1 CKE
  "ANY"  # 2 AIK
  "CMD"  # 3 CMKN
  "OPT"  # 4 OKN
  "CTRL"  # 5 CTKN
  "SPACE"  # 6 SBN
end

resource 'STR#' 10122 "MouseIDEV Strings"
  "Mouse Input Device"  # 0 MIE
  "CLICK"  # 1 MCK
  "DOWN"  # 2 MCDK
  "UP"  # 3 MCUK
  "MOVE"  # 4 MMK
  "ANY"  # 5 AIK
  "IN"  # 6 MIK
end
