// The Original builder module: its main entry `OriginalMain` (declared with
// the other resident modules) and its message table of twenty rows.
#pragma once

#include "runtime/extensions/QORX.h"

namespace original {

constexpr int kOriginalTableRows = 20;
extern CodeFuncPair OriginalFuncs[kOriginalTableRows + 1];

}  // namespace original
