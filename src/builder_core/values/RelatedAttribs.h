// Related attributes: the attribute of the same object that plays a given
// role beside the one an editor works on (the stimulus port next to a
// style, say), even when the object keeps it under a user-defined name or
// inherits it through a hierarchy.
#pragma once

#include "script/read/EntryRefs.h"

// The attribute that plays the role `relatedType` for the object holding
// `attribRef` (or the object a redirection entry stands for); null when
// there is none.
EntryRef* LocateRelatedAttrib(EntryRef* attribRef, const char* relatedType);

// The topmost owner of `ref_in`, following owners and, from a redirection
// entry, the object it stands for, repeatedly.
EntryRef* GetHierarchyBase(EntryRef* ref_in);
