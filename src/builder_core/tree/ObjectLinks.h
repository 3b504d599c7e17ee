// Linking objects under owners, the desk and the trash.
#pragma once

#include "script/read/EntryRefs.h"

// 1 while the reference is valid and the object is not in the trash.
short ObjectStillHere(EntryRef* obj);
