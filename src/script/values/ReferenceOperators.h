// The codes that deliver or follow entry references: "@+" and the this
// and owner keywords, "^" (the entry a text names), ">>" (an attribute),
// ".*", "@" and "GetToks" (the values of an entry) and "->" (the values of
// an attribute); with `MakeOwnerRef` and `TokenTypeToReference`, through
// which other parts turn one token into a reference.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"

// `from`'s owner, or null after the no-owner error.
EntryRef* MakeOwnerRef(EntryRef* from);
// The entry reference one token designates, or null. `num` is the skip
// counter of the evaluation.
EntryRef* TokenTypeToReference(char* token, SInt16 type, EntryRef* from, SInt16* num);
