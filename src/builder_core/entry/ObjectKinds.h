// Object kinds of the builder: the icon of an object and the plural of a
// type name.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// The object's extended icon ID: the application's resource file in the
// high 16 bits, the icon ID in the low 16 bits.
SInt32 GetIconNumber(EntryRef* ref, VersionMarker** vm);
// The plural of a type name into `plural`.
void GetPluralType(char* plural, char* type);
