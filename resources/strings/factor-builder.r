# The Factor builder's own texts: 'STR#' 4101 "Factor builder strings".
# Item n is slot n (the fs_ slots of src/trials/factor/module/FactorStrings.h);
# the order of the items is what binds them to the code.
#
# slot 0: fs_OLD_HEADER - header of script errors, old factor engine
# slot 1: fs_TABLE_HEADER - header of script errors, factor-table engine
# slot 2-4: fs_OPTIMIZE_* - the console's optimisation text
# slot 5-7: fs_MODE_* - the console's count-mode text
# slot 8: fs_NOT_A_FACTOR - no level holds a factor; its name, the source
# slot 9: fs_UNKNOWN_LATIN - a Latin partition names no factor of the set
# slot 10: fs_NO_CURRENT_LEVEL - the level token is no reference; the levels
# slot 11: fs_NO_VALUE_ATTRIB - a factor value's attribute is missing
# slot 12: fs_NO_VALUE_REFERENCE - a "Multiple" list has no reference there
# slot 13: fs_COUNT_TOO_LARGE - a trial count beyond 32767
# slot 14: fs_SETS_BELOW_ONE - a "Sets" value below 1; the value, the entry
# slot 15: fs_FACTOR_WORD, slot 16: fs_LEVEL_WORD - words of slot 11
# slot 17: fs_GROUP_CYCLE - a group chosen again inside itself
# slot 18: fs_NESTED_TOO_DEEP - factor sets nested beyond the limit
# slot 19: fs_CHECK_HEADING, slot 20: fs_CHECK_LINE - the check report
# slots 21-30: the factor tables' "Table Error" messages (the ts_ slots of
#   src/trials/tables/TableMessages.h); each takes the offending name
# slots 31-35: what is missing for a factor's value in the table engine
#   (shown under the builder's header, slot 1)

resource 'STR#' 4101 "Factor builder strings"
  "Factor Script Reader"  # 0 fs_OLD_HEADER
  "Factor2 Script Reader"  # 1 fs_TABLE_HEADER
  "Optimization: None"  # 2 fs_OPTIMIZE_NONE
  "Optimization: Standard"  # 3 fs_OPTIMIZE_STANDARD
  "Optimization: Constants"  # 4 fs_OPTIMIZE_CONSTANTS
  "Mode: Block (set block scale)"  # 5 fs_MODE_BLOCK
  "Mode: Table (set table repeat)"  # 6 fs_MODE_TABLE
  "Mode: Direct (set trial counts)"  # 7 fs_MODE_DIRECT
  "\"%s\" is not a valid factor (in %s).{FACT4}"  # 8 fs_NOT_A_FACTOR
  "Unknown latin square factor: \"%s\"{FACT14}"  # 9 fs_UNKNOWN_LATIN
  "Error getting current level of %s.{FACT15}"  # 10 fs_NO_CURRENT_LEVEL
  "The \"%s\" attribute of the \"%s\" %s was not found (in %s).{FACT%s}"  # 11 fs_NO_VALUE_ATTRIB
  "Error getting value reference (%hd of %s).{FACT18}"  # 12 fs_NO_VALUE_REFERENCE
  "Trial count too large: %ld; 32767 trials will be used."  # 13 fs_COUNT_TOO_LARGE
  "The \"Sets\" value \"%s\" is below 1 (in %s)."  # 14 fs_SETS_BELOW_ONE
  "factor"  # 15 fs_FACTOR_WORD
  "level"  # 16 fs_LEVEL_WORD
  "The group \"%s\" is chosen again inside itself (in %s)."  # 17 fs_GROUP_CYCLE
  "Factor sets are nested more than %d levels deep (in %s)."  # 18 fs_NESTED_TOO_DEEP
  "\t\tNumber of Trials:\rEvent\tOptimized\tNot\r"  # 19 fs_CHECK_HEADING
  "%hd\t\t%hd\t\t\t%hd\r"  # 20 fs_CHECK_LINE
  "Table Error"  # 21 ts_HEADER
  "Table not found: \"%.200s\""  # 22 ts_TABLE_NOT_FOUND
  "Deletion type not found: \"%.200s\""  # 23 ts_DELETION_NOT_FOUND
  "Bad deletion type: \"%.200s\""  # 24 ts_BAD_DELETION
  "Order type not found: \"%.200s\""  # 25 ts_ORDER_NOT_FOUND
  "Bad order type: \"%.200s\""  # 26 ts_BAD_ORDER
  "Unknown access time specification: \"%.200s\""  # 27 ts_BAD_ACCESS_TIME
  "Bad nesting cell name: \"%.200s\""  # 28 ts_BAD_NESTING_CELL
  "Bad weight cell name: \"%.200s\""  # 29 ts_BAD_WEIGHT_CELL
  "Table inside itself: \"%.200s\""  # 30 ts_TABLE_IN_ITSELF
  "\"Levels\" attribute missing."  # 31 ts_LEVELS_MISSING
  "Attribute missing."  # 32 ts_ATTRIBUTE_MISSING
  "Error getting reference for multiple."  # 33 ts_NO_MULTIPLE_REFERENCE
  "Unable to get free level."  # 34 ts_NO_FREE_LEVEL
  "Attribute missing in level."  # 35 ts_LEVEL_ATTRIBUTE_MISSING
end
