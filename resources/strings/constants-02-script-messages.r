# Script messages: the string-constant list ZYM_SCRIPT_MESSAGES, 'STR#' 2.
# Item n is slot n; the order of the items is what binds them to the code.
#
# slot 0: __cfs_SE - header of script errors
# slot 1: __cfs_SYNtX - header of attribute syntax reports
# slot 2: __cfs_QS - unbalanced: quotes
# slot 3: __cfs_PS - unbalanced: parentheses
# slot 4: __cfs_SB - unbalanced: square brackets
# slot 5: __cfs_CB - unbalanced: braces
# slot 6: __cfs_UP - balance problem; the kind
# slot 7: __cfs_INN - unbalanced text; the problem, the path name
# slot 8: __cfs_SEI - bad inline end; the empty text
# slot 9: __cfs_ENFL - missing @+ entry; the name, the path name
# slot 10: __cfs_UES - extra colon; the error name
# slot 11: __cfs_NEA - missing >; the error name
# slot 12: __cfs_UEA - extra >; the error name
# slot 13: __cfs_ANH - missing attribute; the keyword, the extended name
# slot 14: __cfs_NCIA - attribute named ::
# slot 15: __cfs_ENF - missing entry; the name, the error name
# slot 16: __cfs_FNS - missing script; the name
# slot 17: __cfs_SIC - no header; the name
# slot 18: __cfs_BV - old version; the name, the version
# slot 19: __cfs_UBUT - title of the update button
# slot 20: __cfs_EIF - bad include name; the error code, the name
# slot 21: __cfs_UV - dead version marker
# slot 22: __cfs_NRF - null reference
# slot 23: __cfs_RNIZ - stray reference
# slot 24: __cfs_FRA - freed reference
# slot 25: __cfs_BRE - invalid reference or missing record
# slot 26: __cfs_LSTB - owner count at 65535
# slot 27: __cfs_LSTN - owner count given back below 0
# slot 28: __cfs_BON - code without operation; the code, the type
# slot 29: __cfs_DIVZ - division by zero; the error name
# slot 30: __cfs_EIC - If: no condition; the error name
# slot 31: __cfs_ERIT - If: no true value; the error name
# slot 32: __cfs_IPM - Iteration count; the error name
# slot 33: __cfs_NDC - DupTok count below 0; the error name
# slot 34: __cfs_DCTB - DupTok count too big; the error name
# slot 35: __cfs_NOFE - no owner; the error name
# slot 36: __cfs_CEDS - reference refused; the error name
# slot 37: __cfs_ILLA - negative address index; the error name
# slot 38: __cfs_IARR - GetRefAndNum; the error name
# slot 39: __cfs_IASR - GetRefAndString; the error name
# slot 40: __cfs_CROS - not a literal; the error name
# slot 41: __cfs_ESTI - set on by-value inline; the error name
# slot 42: __cfs_EATI - add on by-value inline; the error name
# slot 43: __cfs_EKTI - delete or write on by-value inline; the error name
# slot 44: __cfs_EGTA - value without address
# slot 45: __cfs_ENTI - rename on by-value inline; the error name
# slot 46: __cfs_CSIF - file-list reference refused
# slot 47: __cfs_NITW - null entry
# slot 48: __cfs_CFD - eleventh StartRememberingChanges
# slot 49: __cfs_BCF - unbalanced StopRememberingChanges
# slot 50: __cfs_BUI - terminator met in an address
# slot 51: __cfs_SI - address into an empty entry
# slot 52: __cfs_ETS - open for writing failed; the file name
# slot 53: __cfs_ESF - write failed; the file name
# slot 54: __cfs_CAS - quote and brace; the token
# slot 55: __cfs_FFFR - prompt for a data file; the short name
# slot 56: __cfs_EORF - data file open failed; the error code, the name
# slot 57: __cfs_ERT - data file read failed; the name
# slot 58: __cfs_EGR - missing resource; the error, the ID, the four type characters
# slot 59: __cfs_QIQ - joins an inline entry's path to its owner's
# slot 60: __cfs_BREN - RemoveEntry of a comment or include
# slot 61: __cfs_BLNR - RemoveConfigBlock outside the script
# slot 62: __cfs_ZLL - empty list; the error name
# slot 63: __cfs_TMW - too many weights; the error name
# slot 64: __cfs_TFW - too few weights; the error name
# slot 65: __cfs_TWZ - all weights 0; the error name
# slot 66: __cfs_ERW - unreadable weights; the error name
# slot 67: __cfs_BATS - access step 0; the error name
# slot 68: __cfs_MTB - block x grip out of range; the error name
# slot 69: __cfs_EGLT - link no reference; the error name
# slot 70: __cfs_DLE - link cycle; the entry name, the linked error name
# slot 71: __cfs_LDFS - linked size differs; the entry name, the linked error name
# slot 72: __cfs_BSC - long history; the error name
# slot 73: __cfs_BSSS - Map too small; the asking entry's error name
# slot 74: __cfs_ERGN - Sublist, Row, Column values; the function word, the error name
# slot 75: __cfs_OR - function word of Row
# slot 76: __cfs_OC - function word of Sublist and Column
# slot 77: __cfs_NSS - Sublist length; the asking entry's error name
# slot 78: __cfs_NXT - item without token; the error name, the item number
# slot 79: __cfs_BCA - missing crossing attribute; the attribute, the entry name
# slot 80: __cfs_BCI - GetPrevCurrent position; the error name
# slot 81: __cfs_ATFP - AppendTok without values; the error name
# slot 82: __cfs_CSTT - AppendTok with a reference; the error name
# slot 83: __cfs_VCNT - Row or Column count out of range; the function word, the highest count, the count, the error name
# slot 84: __cfs_INSI - a file or resource included while it is already being read; the name
# slot 85: __cfs_INTD - includes nested deeper than the reader allows; the name
# slot 86: __cfs_TMCS - a script with more strings than 16-bit counts hold; the file name

resource 'STR#' 2 "Script messages"
  "Script Error"  # 0 __cfs_SE
  "Syntax Error"  # 1 __cfs_SYNtX
  "quotes"  # 2 __cfs_QS
  "parentheses"  # 3 __cfs_PS
  "square brackets"  # 4 __cfs_SB
  "braces"  # 5 __cfs_CB
  "Unbalanced %s."  # 6 __cfs_UP
  "%.200s in \"%.200s\"."  # 7 __cfs_INN
  "An inline entry or index must end in ')' or ']'.%s"  # 8 __cfs_SEI
  "\"@+\" names \"%.100s\", which is no entry (in \"%.200s\")."  # 9 __cfs_ENFL
  "Unexpected ':' in %.200s."  # 10 __cfs_UES
  "Missing '>' for the attribute level in %.200s."  # 11 __cfs_NEA
  "Unexpected '>' in %.200s."  # 12 __cfs_UEA
  "Attribute \"%.100s\" not found in %.200s."  # 13 __cfs_ANH
  "\"::\" can't be used as an attribute name."  # 14 __cfs_NCIA
  "Entry \"%.100s\" not found (from %.200s)."  # 15 __cfs_ENF
  "Script file \"%.200s\" not found."  # 16 __cfs_FNS
  "\"%.200s\" is not a Mentova script: its first line lacks the script header."  # 17 __cfs_SIC
  "\"%.200s\" appears to be configured for an earlier version of Mentova (this is version %s)."  # 18 __cfs_BV
  "Update"  # 19 __cfs_UBUT
  "Error %d reading the include file name \"%.200s\"."  # 20 __cfs_EIF
  "Version marker is not valid."  # 21 __cfs_UV
  "Null entry reference."  # 22 __cfs_NRF
  "Entry reference outside every reference block."  # 23 __cfs_RNIZ
  "Entry reference already freed."  # 24 __cfs_FRA
  "Bad entry reference."  # 25 __cfs_BRE
  "Entry reference owner count overflow."  # 26 __cfs_LSTB
  "Entry reference owner count below zero."  # 27 __cfs_LSTN
  "No operation for code %d (type %d)."  # 28 __cfs_BON
  "Division by zero in %.200s."  # 29 __cfs_DIVZ
  "If without a condition in %.200s."  # 30 __cfs_EIC
  "If: no value after the condition in %.200s."  # 31 __cfs_ERIT
  "Iteration needs exactly three values (start, test, loop) in %.200s."  # 32 __cfs_IPM
  "Negative repeat count in %.200s."  # 33 __cfs_NDC
  "Repeat count above 30000 in %.200s."  # 34 __cfs_DCTB
  "%.200s has no owner."  # 35 __cfs_NOFE
  "A reference can't be used here (%.200s)."  # 36 __cfs_CEDS
  "The value comes from no token and can't be set (%.200s)."  # 37 __cfs_ILLA
  "An entry and a number were expected (%.200s)."  # 38 __cfs_IARR
  "An entry and a text were expected (%.200s)."  # 39 __cfs_IASR
  "The value is no literal and can't be replaced or deleted (%.200s)."  # 40 __cfs_CROS
  "Can't set a token of an inline value: %.200s"  # 41 __cfs_ESTI
  "Can't add a token to an inline value: %.200s"  # 42 __cfs_EATI
  "Can't delete a token of an inline value: %.200s"  # 43 __cfs_EKTI
  "The value has no address and can't be changed."  # 44 __cfs_EGTA
  "Can't rename through an inline value: %.200s"  # 45 __cfs_ENTI
  "A file list can't be used in a replacement."  # 46 __cfs_CSIF
  "Null entry in TopEntry."  # 47 __cfs_NITW
  "Too many nested change records."  # 48 __cfs_CFD
  "Bad change record frame."  # 49 __cfs_BCF
  "Bad token index in a token address."  # 50 __cfs_BUI
  "The entry has no tokens; the index becomes 0."  # 51 __cfs_SI
  "Unable to open \"%.200s\" for writing."  # 52 __cfs_ETS
  "Error writing \"%.200s\"."  # 53 __cfs_ESF
  "The token %.200s holds both a double quote and a brace; its braces become brackets."  # 54 __cfs_CAS
  "Where is the data file \"%.100s\"?"  # 55 __cfs_FFFR
  "Error %d opening the data file \"%.200s\"."  # 56 __cfs_EORF
  "Error reading the data file \"%.200s\"."  # 57 __cfs_ERT
  "Error %d getting resource %d of type '%c%c%c%c'."  # 58 __cfs_EGR
  "\" in \""  # 59 __cfs_QIQ
  "Only an entry's string can be removed."  # 60 __cfs_BREN
  "Config block position out of range."  # 61 __cfs_BLNR
  "The list %.200s has no items."  # 62 __cfs_ZLL
  "More weights than items in %.200s."  # 63 __cfs_TMW
  "Fewer weights than items in %.200s."  # 64 __cfs_TFW
  "No weight above 0 in %.200s."  # 65 __cfs_TWZ
  "The weights of %.200s can't be read."  # 66 __cfs_ERW
  "Access step 0 in %.200s; 1 is used."  # 67 __cfs_BATS
  "Block times grip must lie between 0 and 255 in %.200s."  # 68 __cfs_MTB
  "The link of %.200s is no reference."  # 69 __cfs_EGLT
  "The list links of %.100s form a cycle through %.200s."  # 70 __cfs_DLE
  "%.100s is linked to %.200s, a list of another size."  # 71 __cfs_LDFS
  "A long history for the large list %.200s takes much memory."  # 72 __cfs_BSC
  "Map: the list is shorter than the map in %.200s."  # 73 __cfs_BSSS
  "%s needs at least three values in %.200s."  # 74 __cfs_ERGN
  "Row"  # 75 __cfs_OR
  "Sublist or Column"  # 76 __cfs_OC
  "Sublist length 0 or less in %.200s."  # 77 __cfs_NSS
  "No token in %.200s for item %d."  # 78 __cfs_NXT
  "Crossing attribute \"%.100s\" not found in %.200s."  # 79 __cfs_BCA
  "Position outside the list history in %.200s."  # 80 __cfs_BCI
  "AppendTok needs an entry to append to (%.200s)."  # 81 __cfs_ATFP
  "AppendTok can't append a reference (%.200s)."  # 82 __cfs_CSTT
  "%s needs a count from 1 to %d, not %d, in %.200s."  # 83 __cfs_VCNT
  "\"%.200s\" includes itself; it is not read again."  # 84 __cfs_INSI
  "\"%.200s\" is included too deeply; it is not read."  # 85 __cfs_INTD
  "\"%.200s\" has too many entries to be read."  # 86 __cfs_TMCS
end
