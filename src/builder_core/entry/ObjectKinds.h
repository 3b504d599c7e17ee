// The builder's object kinds and what the builder reads of an object's
// kind: its icon and the list-factor and table-template tests.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// The object's extended icon ID (resource file in the high 16 bits, icon
// ID in the low 16); `vm`, when given, collects what was read.
SInt32 GetIconNumber(EntryRef* ref, VersionMarker** vm);
// Nonzero when the factor's "IsList" attribute is a set flag.
short IsListFactor(EntryRef* ref);
// 183 for a plain factor; for a list factor 194 with "ListFile", else 195
// with the list attribute, else 187.
short GetListFactorType(EntryRef* ref);
// Nonzero when the trial type has a "FactorTable" attribute.
short IsGridTrialType(EntryRef* ref);
