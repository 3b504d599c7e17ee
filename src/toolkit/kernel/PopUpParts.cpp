// The pop-up kind: a menu made from "PopUpItems" in one user item; the value
// is the chosen item's text at `local_position`. A negative `current` is a
// disabled pop-up, drawn dimmed; 0 shows no item chosen.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "platform/graphics/port/Port.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "platform/windows/Window.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/PopUpMenus.h"
#include "toolkit/kernel/ChoiceParts.h"
#include "toolkit/kernel/KernalAttributes.h"
#include "toolkit/kernel/KernalHooks.h"

namespace {

// Runs a pop-up menu as a dialog part, from building the menu to writing the chosen text to the
// script. The build step makes the menu and finds or adds one user item; after the dialog exists,
// that item gets a drawing procedure and the script's value. The procedure receives just a dialog
// and an item number, so it finds the part again through the live state. Reading, clicking and
// drawing share the record's signed item number.
constexpr SInt16 kPopUpLeft = 30;
constexpr SInt16 kPopUpBlock = 24;
constexpr SInt16 kPopUpHeight = 16;
constexpr SInt16 kPopUpWidth = 100;

PopUpSetInfo* Info(ItemSet* set) { return static_cast<PopUpSetInfo*>(set->otherData); }

// The check mark on the chosen item alone.
void MarkChosen(PopUpSetInfo* info) {
  // The sign tells only whether the pop-up is disabled, so it is dropped here. Menu items count
  // from 1, so a 0 leaves no item marked.
  const SInt16 chosen = static_cast<SInt16>(std::abs(info->current));
  for (SInt16 i = 1; i <= CountMenuItems(info->menu); ++i) CheckMenuItem(info->menu, i, i == chosen);
}

void DrawNow(ItemSet* set, DialogPtr dial) {
  if (!IsWindowVisible(dial)) return;
  PortSwitch port(dial);
  DrawPopUpItem(dial, set->itemIds[0]);
}

}  // namespace

SInt16 PreSetUpPopUps(ItemSet* set, KernalTemplate* dial) {
  EntryRef* items = KernalAttrib(set->read, "PopUpItems");
  if (!items) return MissingChoiceNames("PopUp menu items not found.");
  auto* info = static_cast<PopUpSetInfo*>(ExpMalloc(sizeof(PopUpSetInfo)));
  if (!info) return 0;
  const unsigned char noTitle[1] = {0};
  *info = PopUpSetInfo{0, kChoicePopUpMenuID, NewMenu(kChoicePopUpMenuID, noTitle)};
  set->otherData = info;
  // The record is already on the set, so FreePopUpMemory can release it after a failure here.
  if (!info->menu) return 0;
  SInt16 count = 0;
  TokenValue* values = GetToksWithVersions(items, &count, nullptr);
  for (SInt16 i = 0; values && i < count; ++i) {
    // Appended under a placeholder, then given its text, so that no
    // character of the text acts as a menu metacharacter.
    const unsigned char placeholder[2] = {1, 'x'};
    AppendMenu(info->menu, placeholder);
    Str255 text;
    // A value without text still gets an item, which keeps item numbers in step with the token
    // order.
    CopyCStringToPascal(values[i].result.string ? values[i].result.string : "", text);
    SetMenuItemText(info->menu, CountMenuItems(info->menu), text);
  }
  if (values) FreeToks(values, count);
  return MakePopUpItems(set, dial);
}

SInt16 MakePopUpItems(ItemSet* set, KernalTemplate* dial) {
  set->itemCount = 1;
  set->itemIds = static_cast<SInt16*>(ExpMalloc(sizeof(SInt16)));
  if (!set->itemIds) return 0;
  GetIdList(set, dial);
  if (set->itemIds[0] != 0) return 1;
  SInt16 left = kPopUpLeft, top = 0;
  GetPlacementSpecs(dial, set->read, &left, &top, nullptr, kPopUpBlock);
  // With the dialog 120 high and no layout attributes, the box runs from 120 to 136 down and 30 to
  // 130 across, and the block ends at 144.
  const Rect box{top, left, static_cast<SInt16>(top + kPopUpHeight), static_cast<SInt16>(left + kPopUpWidth)};
  const SInt16 id = AppendDItem(dial, userItem, box, nullptr);
  if (!id) return 0;
  set->itemIds[0] = id;
  saveLastVerticalPos = box.top;
  saveLastHorizontalPos = box.right;
  return 1;
}

SInt16 PopUpAcceptToken(ItemSet* set, const char* text) {
  if (!text) return 0;
  Str255 p;
  CopyCStringToPascal(text, p);
  return FindInMenu(Info(set)->menu, p) > 0;
}

void SetUpPopUps(ItemSet* set, DialogPtr dial) {
  SetDItemProc(dial, set->itemIds[0], DrawPopUpItem);
  // Positive means enabled, the state the reread starts from; item 1 stays chosen when no token
  // can be read.
  Info(set)->current = 1;
  RereadPopUpData(set, dial);
}

void RereadPopUpData(ItemSet* set, DialogPtr dial) {
  PopUpSetInfo* info = Info(set);
  FreeChoiceVersions(set);
  if (const char* text = GetATokWithInfoAndVersions(set->entry, set->local_position, nullptr, &set->vm)) {
    Str255 p;
    CopyCStringToPascal(text, p);
    // The search result replaces the sign too, so the disabled state is worked out anew below.
    info->current = FindInMenu(info->menu, p);
  }
  if (EntryRef* enable = KernalAttrib(set->read, "EnableParts", &set->vm)) {
    const bool on = KernalTokenFlag(GetATokWithInfoAndVersions(enable, 0, nullptr, &set->vm));
    // Flips the sign when it disagrees with the flag: 3 turned off becomes -3, and -3 turned on
    // becomes 3. A 0 has no sign and stays 0.
    if (on == (info->current < 0)) info->current = static_cast<SInt16>(-info->current);
  }
  MarkChosen(info);
  DrawNow(set, dial);
}

void OutputPopUpData(ItemSet* set, DialogPtr dial, SInt16 index) {
  PopUpSetInfo* info = Info(set);
  if (index != 0) return;
  // hierMenu puts the menu in the menu list without a title on the bar.
  InsertMenu(info->menu, hierMenu);
  const SInt32 choice = ClickPopUpMenu(dial, info->menu, set->itemIds[0], 0, info->current);
  // Only our own menu leaves the list: another menu may have the same ID.
  if (GetMenuHandle(info->menuID) == info->menu) DeleteMenu(info->menuID);
  // The low word is the item number; a zero choice leaves both the value and the check mark as
  // they were.
  const auto chosen = static_cast<SInt16>(choice & 0xFFFF);
  if (!choice || chosen <= 0) return;
  info->current = chosen;
  MarkChosen(info);
  DrawNow(set, dial);
  Str255 text;
  GetMenuItemText(info->menu, chosen, text);
  char c[256];
  std::memcpy(c, text + 1, text[0]);
  c[text[0]] = 0;
  WriteChoiceToken(set->entry, set->local_position, c);
}

void CheckPopUpData(ItemSet* set, DialogPtr dial) {
  if (set->vm && SameVersions(set->vm)) return;
  RereadPopUpData(set, dial);
}

// The Defaults button changes nothing in pop-ups.
void DoPopUpDefaults(ItemSet*, DialogPtr) {}

void FreePopUpMemory(ItemSet* set) {
  FreeChoiceVersions(set);
  if (PopUpSetInfo* info = Info(set)) {
    if (info->menu) DisposeMenu(info->menu);
    ExpFree(info);
  }
  set->otherData = nullptr;
}

void DrawPopUpItem(DialogPtr dial, int16_t item) {
  ItemSet* set = FindSetForItem(dial, item, nullptr);
  // Nothing is drawn once the state is forgotten, nor for an item of another kind, whose
  // `otherData` is a different record.
  if (!set || set->type != _POPUP_ || !set->otherData) return;
  PopUpSetInfo* info = Info(set);
  DrawPopUpMenu(dial, info->menu, item, info->current);
}
