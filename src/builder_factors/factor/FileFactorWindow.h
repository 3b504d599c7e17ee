// The file factor window's calls that the factor-list window makes.
#pragma once

#include "script/read/EntryRefs.h"

// Writes the attributes of a new file list factor.
void InitFileSingListFactor(EntryRef* ref);
