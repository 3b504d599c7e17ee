// Which texts may name a new object (an entry the builder or an attribute
// editor creates).
//
// Action and input-device names come from the names of the application's
// 'actn' and 'inpt' resources until the designer catalogue is read into
// memory by the builder's own work.
#pragma once

#include "platform/base/Types.h"

// The longest name accepted is one less than this.
constexpr short kMaxObjectNameLength = 50;

// 1 when `newName` may name a new entry, else 0. Trailing blanks, tabs,
// commas and line ends are cut from the caller's string first (after the
// length check), whatever the answer. A line end inside the name refuses it.
short OKNewName(char* newName);
