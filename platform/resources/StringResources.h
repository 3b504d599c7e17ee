// Strings kept as resources: one length-prefixed string ('STR ') or a
// numbered list of them ('STR#': a 16-bit count, then the strings).
#pragma once

#include "platform/base/Types.h"

// The 'STR ' resource as a handle of the resource service, or null
// (resNotFound; mapReadErr when its length byte runs past its end).
StringHandle GetString(SInt16 stringID);

// Item `index` (from 1) of the 'STR#' resource `strListID`; an empty
// string when the list or the item is missing or the list is damaged.
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);
