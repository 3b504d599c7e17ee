// The buttons kind: a group of radio buttons, one per name of "Buttons";
// the value is the chosen button's name at `local_position`.
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/kernel/ChoiceParts.h"
#include "toolkit/kernel/KernalAttributes.h"

namespace {

// Holds good from PreSetUpButtons, which fills `otherData`, until FreeButtonMemory clears it. The
// other functions here use the result without a null test, apart from the freeing.
ButtonSetInfo* Info(ItemSet* set) { return static_cast<ButtonSetInfo*>(set->otherData); }

// The index of the button named by token `which` of `ref`, -1 for none.
SInt16 NamedButton(ItemSet* set, EntryRef* ref, SInt16 which) {
  // The lookup is given the set's version list, which CheckButtonData later uses to tell whether
  // the value has changed.
  const char* text = GetATokWithInfoAndVersions(ref, which, nullptr, &set->vm);
  if (!text) return -1;
  char copy[256];
  nstrcpy(copy, text, sizeof copy);
  return IndexOfChoice(Info(set)->names, copy);
}

}  // namespace

// The name list passes to the info record, and FreeButtonMemory releases both. Only when the
// record cannot be allocated is the list killed here.
SInt16 PreSetUpButtons(ItemSet* set, KernalTemplate* dial) {
  ZYMList names = ReadChoiceNames(set->read, "Buttons");
  if (!names) return MissingChoiceNames("List of button names not found for dialog.");
  auto* info = static_cast<ButtonSetInfo*>(ExpMalloc(sizeof(ButtonSetInfo)));
  if (!info) {
    KillList(names);
    return 0;
  }
  *info = ButtonSetInfo{-1, names};
  set->otherData = info;
  return MakeButtonItems(set, dial);
}

SInt16 MakeButtonItems(ItemSet* set, KernalTemplate* dial) {
  return MakeControlItems(set, dial, ctrlItem + radCtrl, Info(set)->names);
}

SInt16 ButtonAcceptToken(ItemSet* set, const char* text) { return IndexOfChoice(Info(set)->names, text) >= 0; }

void SetUpButtons(ItemSet* set, DialogPtr dial) {
  // No button is current yet, so a value that names none does not fall back on an old choice.
  Info(set)->current = -1;
  RereadButtonData(set, dial);
}

void RereadButtonData(ItemSet* set, DialogPtr dial) {
  ButtonSetInfo* info = Info(set);
  // The old versions go first, because the lookups below gather new ones into `set->vm`.
  FreeChoiceVersions(set);
  const SInt16 named = NamedButton(set, set->entry, set->local_position);
  if (named >= 0) {
    info->current = named;
  } else {
    // A value naming no button is shown by "ReadDefault" without being
    // written; without one the showing ends here.
    EntryRef* readDefault = KernalAttrib(set->read, "ReadDefault", &set->vm);
    if (!readDefault) return;
    const SInt16 fallback = NamedButton(set, readDefault, 0);
    // If the fallback names no button either, the button that was current stays so.
    if (fallback >= 0) info->current = fallback;
  }
  // Every button is set, not only the current one, so at most one is left on; with `current` -1
  // all are off.
  for (SInt16 i = 0; i < set->itemCount; ++i) SetDItemValue(dial, set->itemIds[i], i == info->current ? 1 : 0);
  EnableChoiceControls(set, dial);
}

void OutputButtonData(ItemSet* set, DialogPtr dial, SInt16 index) {
  ButtonSetInfo* info = Info(set);
  if (index < 0 || index >= set->itemCount) return;
  // The old button goes off before the new one goes on. When both are the same button it ends on;
  // the other order would leave it off.
  if (info->current >= 0 && info->current < set->itemCount) SetDItemValue(dial, set->itemIds[info->current], 0);
  SetDItemValue(dial, set->itemIds[index], 1);
  info->current = index;
  WriteChoiceToken(set->entry, set->local_position, ChoiceAt(info->names, index));
}

void CheckButtonData(ItemSet* set, DialogPtr dial) {
  // With no versions gathered the value counts as changed and is read again.
  if (set->vm && SameVersions(set->vm)) return;
  RereadButtonData(set, dial);
}

void DoButtonDefaults(ItemSet* set, DialogPtr dial) {
  EntryRef* defaults = KernalAttrib(set->read, "Default");
  if (!defaults) defaults = KernalAttrib(set->read, "Defaults");
  if (!defaults) return;
  const SInt16 which = NamedButton(set, defaults, 0);
  // Unlike "ReadDefault", a default chosen here goes through OutputButtonData and so is written to
  // the entry.
  if (which >= 0) OutputButtonData(set, dial, which);
}

void FreeButtonMemory(ItemSet* set) {
  FreeChoiceVersions(set);
  if (ButtonSetInfo* info = Info(set)) {
    KillChoiceList(&info->names);
    ExpFree(info);
  }
  // Cleared so that another call finds no record to free twice.
  set->otherData = nullptr;
}
