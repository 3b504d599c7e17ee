// List and crossing access: the interface through which other subsystems
// (the trials builders above all) read and set the current element of a
// list entry and make, advance, query, reset and change crossings of
// lists, without knowing how either is stored. A crossing travels as an
// untyped pointer to a `CrossType`.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

struct EntryRef;
struct TokenValue;

// The settings `ModifyCrossing` changes.
enum : SInt16 {
  crossing_SET_DIAGONAL = 0,       // data: the diagonal offset, a cell number
  crossing_DIAGONAL_SEGMENTS = 1,  // data: a 0-terminated array of 16-bit group lengths
  crossing_SWAP_POSITIONS = 2,     // data: two levels, first in the high half of the low 32 bits
  crossing_SET_CROSS_ACCESS = 3,   // data: a text whose first letter names the access type
  crossing_SET_BASE_WEIGHT = 4,    // data: the factor on every cell's capacity, 0 counts as 1
};

// Selects the list's next element by its access mode.
void AccessList(EntryRef* ref);
// The current element as text in `ATokStr`, or null.
char* GetCurrentToken(EntryRef* ref);
// The current element as an entry reference, or null.
EntryRef* GetCurrentReference(EntryRef* ref);
// The 1-based index of the current element, 0 when there is none.
SInt16 GetCurrentIndex(EntryRef* ref);
// Makes element `index` (1-based) current and counts it as used.
void SetCurrentIndex(EntryRef* ref, SInt16 index);

// A crossing of the lists named by `ref`'s values from position `start`
// (at most `maxCount` of them when that is 0 or more), each level being
// attribute `attrib` of the named entry; null when there is nothing to
// cross. With `refList`, `*count` and `*refList` give the levels' list
// references, owned by the crossing.
void* IndexedCreateCrossing(EntryRef* ref, EntryRef*** refList, SInt16* count, const char* attrib,
                            SInt16 start, SInt16 maxCount);
// A crossing of the lists named by `toks` (the caller keeps them); on entry
// `*refList` may hold the asking reference, on success it gets the levels.
void* CreateCrossingFromRefs(TokenValue* toks, SInt16 count, EntryRef*** refList);

void SelectNewCrossing(void* cross);
// The 1-based current level of list `which` of the crossing; 0 for a list
// the crossing does not have.
SInt16 GetCurrentCrossingLevel(void* cross, SInt16 which);
void FreeCrossing(void* cross);
// Every combination free again; no combination chosen.
void ResetCrossing(void* cross);
// Makes combination `which` current and counts it as used.
void SetCrossing(void* cross, SInt16 which);
// Changes one setting. `data` is pointer-sized because some settings pass
// a pointer in it.
void ModifyCrossing(void* crs, SInt16 attrib, intptr_t data);
