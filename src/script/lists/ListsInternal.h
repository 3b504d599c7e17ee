// Helpers shared by the list and crossing code only.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

struct EntryRef;
struct ListInfoType;

// Levels of `scriptOperationsFlag`: what an evaluation did, so a caller
// knows whether its result may be reused.
constexpr SInt16 OP_LIST_USE = 1;     // a current item was read
constexpr SInt16 OP_LIST_SELECT = 2;  // an item was selected
extern SInt16 scriptOperationsFlag;

// Stands in `mapping` while a list's link is being followed, so that a
// cycle of links is seen; never a buffer.
inline UInt8* const kLinkInProgress = reinterpret_cast<UInt8*>(intptr_t{-1});

void RaiseScriptOperations(SInt16 level);
// The asking entry's own version byte rises: its value depends on the draw.
void BumpAskingVersion(EntryRef* from);
// The list information behind a list reference, or null for an empty or
// unbuilt list.
ListInfoType* ListInfoOf(EntryRef* listRef);
