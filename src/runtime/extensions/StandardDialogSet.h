// The standard dialog set's steps (its main is with the resident modules'):
// the kinds of part, the parts of "Custom" and the dialog lists its
// definition runs before and after the dialog.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

// The kind of part a "PartType" text names by its first letter, either
// case: B buttons, C check boxes, L list, P pop-up, anything else fields.
SInt16 StandardTypeToId(const char* partType);
// The parts of "Custom": one per entry that the definition's "Parts" (else
// its own tokens) name, in order, up to the first that names none.
ZYMList GetCustomSets(EntryRef* def, EntryRef* edited);
// Runs the definition's dialog list `name` ("RunBefore", "RunAfter") unless
// the edited entry has its own, which the dialog runner runs: 0 when it was
// cancelled, else 1.
SInt16 DoInSpecialDef(EntryRef* def, EntryRef* edited, const char* name);
