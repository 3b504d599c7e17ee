// Reaching the records of the screen types' lists (stimuli, attribute sets
// and the pairs of the two): an index the list does not hold, or a list not
// made, answers null, so the callers report in their own words. Addresses
// point into list blocks and hold until the list next grows.
#pragma once

#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

template <class T>
T* ScreenListItem(ZYMList list, SInt32 index) {
  if (!list || index < 0 || index >= list->count) return nullptr;
  return static_cast<T*>(GetFromList(list, static_cast<SInt16>(index)));
}

// Pairs stimulus `stim` with attribute set `attribs` in `pairs` (an equal
// pair serves again); -1 when either is missing or there is no list.
template <class Pair>
SInt16 AddScreenPair(ZYMList pairs, SInt16 stim, SInt16 attribs) {
  if (stim < 0 || attribs < 0 || !pairs) return -1;
  Pair pair;
  std::memset(&pair, 0, sizeof pair);
  pair.stim = stim;
  pair.attribs = attribs;
  return AddToZYMList(pairs, &pair, 1);
}
