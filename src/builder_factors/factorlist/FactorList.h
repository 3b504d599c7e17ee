// The factor kinds' object procedures that the factor-list window's source
// provides: creating a factor of a list type, removing a factor from its
// owners, and adding a factor to an object's factors with a set of its own
// when it is a single-list or file-list factor.
#pragma once

#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

// A positive `create` is a kind icon, zero or negative the list type
// -create; asks for the name and the list type. The new factor, or null.
EntryRef* CreateFactorObject(short create);
// Writes what list type `type` (menu 406's item) makes of a new factor.
void InitListType(EntryRef* ref, SInt32 type);
// Removes factor `ref` from `from`, or with `from` null from every owner
// and then puts it in the trash.
void RemoveFactor(EntryRef* ref, EntryRef* from);
// Links `factor` into the factors of `ref`; 1.
short AddFactorToObject(EntryRef* ref, EntryRef* factor);
