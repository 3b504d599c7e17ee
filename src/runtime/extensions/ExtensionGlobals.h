// The extension registry's globals: the registry itself, its error state,
// the argument count of direct calls and the saved message strings.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// `QORX` records in registration order; null until the registry is built.
extern ZYMList Extensions;
// The last registry error (`pe_no_error` .. `pe_frag_err`).
extern SInt16 QORXerror;
// Arguments the next `CallQORX` passes directly (1 to 4, -1 as 1); set by
// the caller just before the call, 0 after every direct call.
extern int g_sArgCount;
// `SavedMessageRec` records of every module; null until first used.
extern ZYMList QORXmessages;
