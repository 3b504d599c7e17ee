// Crossing steps shared by the crossing files only.
#pragma once

#include <vector>

#include "platform/base/Types.h"

struct CrossType;
struct EntryRef;
struct ListInfoType;

// The list information of every level; false when a level has none.
bool CrossingLists(CrossType* cross, std::vector<ListInfoType*>* lists);
// Selects the next cell (the levels in order); 0 when nothing was selected.
SInt16 SelectCrossingCell(CrossType* cross, EntryRef* from);
