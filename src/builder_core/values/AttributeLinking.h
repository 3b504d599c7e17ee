// Linking an attribute value to a factor, group, block, template or run
// mode: the "Vary by" dialog and the factors and fields it creates.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

// Redraws the caller's window after its value text changed.
using AttribUpdateProc = void (*)(LogicalAddress drawData);

// Runs the link dialog on `value` (length-prefixed: for a factor its name
// and then the attribute argument): 1 linked, -1 linked with another or a
// new factor, 0 cancelled (the value is then as it was).
short LinkAttribute(EntryRef* ref, unsigned char* value, short in_status, TypeAttribDesc* desc, HierRec* hrec,
                    short viaMenu, AttribUpdateProc Update, LogicalAddress drawData);
