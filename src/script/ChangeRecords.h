// The report of a change about to be made to the open script. Until change
// records can be opened and undone, a report only keeps the script's
// change counters and versions up to date and releases what it was handed.
#pragma once

#include "platform/base/Types.h"
#include "script/TokenValue.h"
#include "script/ZYMxConfigStructure.h"

// `addr` may be null; `data` is handed over (types 1, 2, 4 and 11: a token
// taken out of an entry, of type word `info`).
void RecordChange(TokAddrRec* addr, SInt16 type, Ptr data, SInt16 info);
