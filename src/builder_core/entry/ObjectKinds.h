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
// 183 for a plain factor; for a list factor 194 with "ListFile", else 195
// with the list attribute, else 187.
short GetListFactorType(EntryRef* ref);
// Nonzero when the trial type has a "FactorTable" attribute.
short IsGridTrialType(EntryRef* ref);
// The object's extended icon ID (resource file in the high 16 bits, icon
// ID in the low 16); `vm`, when given, collects what was read.
SInt32 GetIconNumber(EntryRef* ref, VersionMarker** vm);
// The extended ID of the small icon ('ics#') named `name`, or the
// application's icon 179 when there is none.
SInt32 GetNamedIconID(const char* name);
