// The builder's object kinds and the Build menu.
//
// Only the call the designer catalogue needs is declared here so far.
#pragma once

#include "platform/base/Types.h"

// The extended ID of the small icon ('ics#') named `name`, or the
// application's icon 179 when there is none.
SInt32 GetNamedIconID(const char* name);
