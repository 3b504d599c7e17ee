// The factor tables' messages: each goes through `MsgPrint` under the
// header "Table Error" with icon 2 and the LOG stream, the offending name
// (at most 200 characters) in the text; reading goes on after it.
//
// The texts are items of the Factor builder's list "Factor builder
// strings" (resources/strings/factor-builder.r), after the builder's own.
#pragma once

#include "platform/base/Types.h"

namespace factor {

enum : SInt16 {
  ts_HEADER = 21,
  ts_TABLE_NOT_FOUND = 22,
  ts_DELETION_NOT_FOUND = 23,
  ts_BAD_DELETION = 24,
  ts_ORDER_NOT_FOUND = 25,
  ts_BAD_ORDER = 26,
  ts_BAD_ACCESS_TIME = 27,
  ts_BAD_NESTING_CELL = 28,
  ts_BAD_WEIGHT_CELL = 29,
  ts_TABLE_IN_ITSELF = 30,
  // A factor's value, reported through `FactorError` instead.
  ts_LEVELS_MISSING = 31,
  ts_ATTRIBUTE_MISSING = 32,
  ts_NO_MULTIPLE_REFERENCE = 33,
  ts_NO_FREE_LEVEL = 34,
  ts_LEVEL_ATTRIBUTE_MISSING = 35,
};

// Control flags: OK and Cancel, or OK alone; OK the default.
constexpr unsigned short kTableErrorWithCancel = 22;
constexpr unsigned short kTableErrorOKOnly = 18;

// Shows message `slot` (its text `fallback` while the list lacks it) with
// `name` in it.
void TableError(SInt16 slot, const char* fallback, const char* name, unsigned short flags);

}  // namespace factor
