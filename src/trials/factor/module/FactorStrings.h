// The Factor builder's own texts: the 'STR#' list "Factor builder strings"
// of the application's resources, loaded at 'INIT' and freed at 'DINI'.
// Every caller passes the text it stands for, used while the list is not
// loaded or lacks the slot.
#pragma once

#include "platform/base/Types.h"

namespace factor {

constexpr const char* kFactorStringsName = "Factor builder strings";

// Slots of the list; the item order in resources/strings binds them.
enum : SInt16 {
  fs_OLD_HEADER = 0,
  fs_TABLE_HEADER = 1,
  fs_OPTIMIZE_NONE = 2,
  fs_OPTIMIZE_STANDARD = 3,
  fs_OPTIMIZE_CONSTANTS = 4,
  fs_MODE_BLOCK = 5,
  fs_MODE_TABLE = 6,
  fs_MODE_DIRECT = 7,
  fs_NOT_A_FACTOR = 8,
  fs_UNKNOWN_LATIN = 9,
  fs_NO_CURRENT_LEVEL = 10,
  fs_NO_VALUE_ATTRIB = 11,
  fs_NO_VALUE_REFERENCE = 12,
  fs_COUNT_TOO_LARGE = 13,
  fs_SETS_BELOW_ONE = 14,
  fs_FACTOR_WORD = 15,
  fs_LEVEL_WORD = 16,
  fs_GROUP_CYCLE = 17,
  fs_NESTED_TOO_DEEP = 18,
  fs_CHECK_HEADING = 19,
  fs_CHECK_LINE = 20,
};

void LoadFactorStrings();
void FreeFactorStrings();
const char* FactorText(SInt16 slot, const char* fallback);

}  // namespace factor
