// The builder's object kinds: type names and their plurals, the type lists
// named after them, and the icon of an object.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// The plural of a type name into `plural`.
void GetPluralType(char* plural, char* type);
// The name of the type list of `type` into `listName`.
void CreateListName(char* listName, char* type);
// Nonzero when the factor's "IsList" attribute is a set flag.
short IsListFactor(EntryRef* ref);
// Nonzero when the trial type has a "FactorTable" attribute.
short IsGridTrialType(EntryRef* ref);
// The object's extended icon ID (resource file high, icon ID low).
SInt32 GetIconNumber(EntryRef* ref, VersionMarker** vm);
