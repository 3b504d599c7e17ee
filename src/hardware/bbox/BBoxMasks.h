// The condition masks both Button Boxes keep: a list of masks, each with
// the actions waiting for it, and the words a condition is read from. The
// serial and the USB box differ only in the width of a mask's state and in
// the string list their words come from, so each passes its own.
#pragma once

#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "platform/base/Types.h"
#include "runtime/devices/IDEVManager.h"

namespace bbox_masks {

// A box's word for keyword `which` ("" or null when it has none).
using WordOf = const char* (*)(short which, const char* fallback);

// Whether the box's word for `keyword` stands in `text`.
inline bool Has(WordOf word, const char* text, short keyword) {
  const char* w = word(keyword, nullptr);
  return w && *w && std::strstr(text, w);
}

// `oneValue` or `twoValue` (or both) as the words for `one` and `two`
// stand in `text`; nothing when either word is missing.
inline UInt16 Exclusive(WordOf word, short one, UInt16 oneValue, short two, UInt16 twoValue, const char* text) {
  const char* a = word(one, nullptr);
  const char* b = word(two, nullptr);
  if (!a || !*a || !b || !*b) return 0;
  return static_cast<UInt16>(
      search_exclusive(a, static_cast<SInt16>(oneValue), b, static_cast<SInt16>(twoValue), text));
}

template <class Mask>
Mask* MaskAt(ZYMList masks, SInt32 maskRef) {
  if (!masks || maskRef < 0 || maskRef >= masks->count) return nullptr;
  return static_cast<Mask*>(GetFromList(masks, static_cast<SInt16>(maskRef)));
}

inline SInt16 ActionIndex(ZYMList actions, Ptr actionRef) {
  for (SInt16 i = 0; actions && i < actions->count; ++i)
    if (*static_cast<Ptr*>(GetFromList(actions, i)) == actionRef) return i;
  return -1;
}

// Adds a mask for `state` with an empty action list; an equal mask there
// already serves both, so the new list goes.
template <class Mask>
SInt32 AddMask(ZYMList masks, decltype(Mask::state) state, SInt16 actionGrowth) {
  if (!masks) return -1;
  Mask mask{state, InitZYMList(sizeof(Ptr), structure, actionGrowth)};
  const SInt16 before = masks->count;
  const SInt16 index = AddToZYMList(masks, &mask, 1);
  if (masks->count == before && mask.actions) KillList(mask.actions);
  return index;
}

template <class Mask>
void AddAction(ZYMList masks, SInt32 maskRef, Ptr actionRef) {
  Mask* mask = MaskAt<Mask>(masks, maskRef);
  if (!mask || !mask->actions || ActionIndex(mask->actions, actionRef) >= 0) return;
  AddToZYMList(mask->actions, &actionRef, 0);
}

template <class Mask>
void DeleteAction(ZYMList masks, SInt32 maskRef, Ptr actionRef) {
  Mask* mask = MaskAt<Mask>(masks, maskRef);
  if (!mask) return;
  const SInt16 at = ActionIndex(mask->actions, actionRef);
  if (at >= 0) RemoveListItem(mask->actions, at);
}

// Hands the event to the actions of every mask it meets; 1 when any took it.
template <class Mask>
SInt16 HandToActions(ZYMList masks, decltype(Mask::state) state, SInt32 time) {
  SInt16 handed = 0;
  for (SInt16 m = 0; masks && m < masks->count; ++m) {
    const Mask* mask = MaskAt<Mask>(masks, m);
    if (!mask || !(mask->state & state)) continue;
    // Fetched again after each hand-over: an action may change the lists.
    for (SInt16 a = 0;; ++a) {
      mask = MaskAt<Mask>(masks, m);
      if (!mask || !mask->actions || a >= mask->actions->count) break;
      DoIDEVMaskAction(*static_cast<Ptr*>(GetFromList(mask->actions, a)), time);
      handed = 1;
    }
  }
  return handed;
}

// Frees every mask's action list and the list of masks.
template <class Mask>
void KillMasks(ZYMList* masks) {
  for (SInt16 m = 0; *masks && m < (*masks)->count; ++m) {
    Mask* mask = MaskAt<Mask>(*masks, m);
    if (mask->actions) KillList(mask->actions);
  }
  if (*masks) KillList(*masks);
  *masks = nullptr;
}

}  // namespace bbox_masks
