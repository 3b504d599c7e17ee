// The Factor builder module: its main entry `FactorMain` (declared with
// the other resident modules), its message table, the engine choice at
// 'BINT', the state it keeps across a run, and its error report.
#pragma once

#include "platform/base/Types.h"
#include "runtime/extensions/QORX.h"

namespace factor {

// The rows handed out at 'FUNC': 36 and the end row.
constexpr int kFactorTableRows = 36;
extern CodeFuncPair FactorFuncs[kFactorTableRows + 1];

// Reports a script error of the builder with Cancel alone, which unwinds
// what is under way; callers still cope with a return (no shelter).
void FactorError(const char* text);
// The header of the builder's messages for the engine in use.
const char* FactorHeader();

}  // namespace factor
