// The list kind: a scrolling list of the values of "ListItems", or of the
// names of all resources of the "RSRCItems" type. Its value is the values
// of the selected rows, in row order: one token at `local_position` when
// the part holds one token, else the whole value from `global_offset` on.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "platform/resources/Resources.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/kernel/ChoiceParts.h"
#include "toolkit/kernel/KernalAttributes.h"

namespace {

// Runs a scrolling list as a dialog part, from gathering its values to writing the selected ones
// back to the script. The build step stores the values in a record hung on the set and finds or
// adds a user item; once the dialog exists, the list is made over that item and filled. Rereading
// turns tokens into selected rows and output turns selected rows into tokens, both starting at the
// same base token.
constexpr SInt16 kListLeft = 30;
constexpr SInt16 kListWidth = 250;
constexpr SInt16 kRowHeight = 16;
constexpr SInt16 kDefaultLines = 4;
constexpr SInt16 kListFrame = 4;

ListSetInfo* Info(ItemSet* set) { return static_cast<ListSetInfo*>(set->otherData); }

SInt16 Base(const ItemSet* set) { return set->just_one ? set->local_position : set->global_offset; }

// The first four characters of `text` as a resource type, padded with
// spaces when shorter.
ResType TypeOf(const char* text) {
  char four[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && text[i]; ++i) four[i] = text[i];
  // "PAT" becomes 0x50415420. The unsigned casts keep a byte above 0x7F from spreading its sign
  // into the higher bytes.
  return static_cast<ResType>((static_cast<UInt32>(static_cast<unsigned char>(four[0])) << 24) |
                              (static_cast<UInt32>(static_cast<unsigned char>(four[1])) << 16) |
                              (static_cast<UInt32>(static_cast<unsigned char>(four[2])) << 8) |
                              static_cast<UInt32>(static_cast<unsigned char>(four[3])));
}

// The names of the resources of `type` in index order, without loading
// them; unnamed ones are left out.
ZYMList ResourceNames(ResType type) {
  ZYMList names = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 8);
  if (!names) return nullptr;
  const Boolean load = GetResLoad();
  // With loading off, GetIndResource hands out handles without reading the data. The setting is
  // global, so the earlier one is put back below.
  SetResLoad(false);
  const SInt16 count = CountResources(type);
  for (SInt16 i = 1; i <= count; ++i) {
    Handle h = GetIndResource(type, i);
    if (!h) continue;
    SInt16 id = 0;
    ResType t = 0;
    Str255 name;
    name[0] = 0;
    GetResInfo(h, &id, &t, name);
    if (name[0] == 0) continue;
    char c[256];
    std::memcpy(c, name + 1, name[0]);
    c[name[0]] = 0;
    // Leaving the loop rather than the function lets the loading setting be restored; the names
    // gathered so far are kept.
    if (AddToZYMList(names, c, 0) < 0) break;
  }
  SetResLoad(load);
  return names;
}

std::string TokenText(EntryRef* ref, SInt16 which) {
  const char* text = GetATokWithInfoAndVersions(ref, which, nullptr, nullptr);
  return text ? text : "";
}

// Writes `text` to token `which` unless it holds that text already, so
// that showing the dialog changes nothing in the script.
void WriteToken(EntryRef* entry, SInt16 which, const char* text) {
  // The count is tested first because TokenText reads a missing token as empty, which would
  // otherwise pass for an empty text already written.
  if (which < CountTokens(entry) && TokenText(entry, which) == text) return;
  std::string copy = text;
  SetOrAddATok(entry, which, copy.data());
}

void SetItemEnabled(DialogPtr dial, SInt16 item, bool enabled) {
  int16_t type = 0;
  Handle h = nullptr;
  Rect box{};
  GetDialogItem(dial, item, &type, &h, &box);
  const auto now = static_cast<int16_t>(enabled ? (type & ~itemDisable) : (type | itemDisable));
  if (now != type) SetDialogItem(dial, item, now, h, &box);
}

}  // namespace

SInt16 PreSetUpLists(ItemSet* set, KernalTemplate* dial) {
  ZYMList values = nullptr;
  char type[256];
  if (KernalAttribText(set->read, "RSRCItems", 0, type, sizeof type))
    values = ResourceNames(TypeOf(type));
  else
    values = ReadChoiceNames(set->read, "ListItems");
  if (!values) return MissingChoiceNames("List items not found.");
  auto* info = static_cast<ListSetInfo*>(ExpMalloc(sizeof(ListSetInfo)));
  if (!info) {
    KillList(values);
    return 0;
  }
  *info = ListSetInfo{0, 0, values->count, nullptr, values, nullptr};
  // From here the record holds the values, so a failure later in the build leaves both for
  // FreeListMemory to release.
  set->otherData = info;
  return MakeListItems(set, dial);
}

SInt16 MakeListItems(ItemSet* set, KernalTemplate* dial) {
  set->itemCount = 1;
  set->itemIds = static_cast<SInt16*>(ExpMalloc(sizeof(SInt16)));
  if (!set->itemIds) return 0;
  // Needs itemCount and itemIds set first. A nonzero id means the template supplies the item, and
  // then neither the layout nor the saved position changes.
  GetIdList(set, dial);
  if (set->itemIds[0] != 0) return 1;
  SInt16 lines = kDefaultLines;
  // A missing or out-of-range line count falls back to 4; the limit of 1000 keeps the height at
  // 16000, within 16 bits.
  if (!KernalNumber(set->read, "LineCount", 0, &lines) || lines < 1 || lines > 1000) lines = kDefaultLines;
  const auto height = static_cast<SInt16>(lines * kRowHeight);
  SInt16 left = kListLeft, top = 0, width = kListWidth;
  GetPlacementSpecs(dial, set->read, &left, &top, &width, static_cast<SInt16>(height + kListFrame));
  const Rect box{top, left, static_cast<SInt16>(top + height), static_cast<SInt16>(left + width)};
  const SInt16 id = AppendDItem(dial, userItem, box, nullptr);
  if (!id) return 0;
  set->itemIds[0] = id;
  saveLastVerticalPos = box.top;
  saveLastHorizontalPos = box.right;
  return 1;
}

SInt16 ListAcceptToken(ItemSet* set, const char* text) { return IndexOfChoice(Info(set)->values, text) >= 0; }

void SetUpLists(ItemSet* set, DialogPtr dial) {
  ListSetInfo* info = Info(set);
  const SInt16 item = set->itemIds[0];
  Rect box{};
  GetDItemRect(dial, item, &box);
  info->list = CreateList(dial, &box, 0, 1, static_cast<short>(box.right - box.left - kListScrollStrip), kRowHeight,
                          nullptr, 0);
  info->record = static_cast<ListDialogItemStruct*>(ExpMalloc(sizeof(ListDialogItemStruct)));
  if (!info->list || !info->record) return;
  InitListRecord(info->record, info->list, nullptr);
  info->record->CompareProc = StandardListCompare;
  info->record->hitFlag = 0;
  info->record->moveable = 0;
  info->record->horiz = 0;
  info->record->hilite = 1;
  LinkListInDialog(dial, item, info->list);

  EntryRef* prompts = KernalAttrib(set->read, "Prompts");
  if (info->count > 0) LAddRow(info->count, 0, info->list);
  for (SInt16 i = 0; i < info->count; ++i) {
    char text[256];
    // The row shows its prompt where one can be read, but the script gets the value of the same
    // index, so rows must stay in the order of the values.
    if (!prompts || !KernalTokenText(prompts, i, text, sizeof text)) nstrcpy(text, ChoiceAt(info->values, i), sizeof text);
    LSetCell(text, static_cast<int16_t>(std::strlen(text)), Cell{i, 0}, info->list);
  }
  info->single = set->just_one || KernalFlag(set->read, "Single") ? 1 : 0;
  if (info->single) SetListSelectionFlags(info->list, static_cast<uint8_t>(GetListSelectionFlags(info->list) | lOnlyOne));
  // Set before the reread, which compares it with "EnableParts".
  info->disabled = 0;
  RereadListData(set, dial);
  // Writes the selection straight back, so the tokens follow the selected rows before the first
  // click.
  OutputListData(set, dial, 0);
  ListAutoScroll(info->list, 1);
}

void RereadListData(ItemSet* set, DialogPtr dial) {
  ListSetInfo* info = Info(set);
  // Old versions go first; the reads below gather new ones in `vm`, which CheckListData later
  // compares.
  FreeChoiceVersions(set);
  if (!info->list) return;
  const SInt16 shown = set->just_one ? 1 : info->count;
  // Rows already selected stay selected.
  for (SInt16 i = 0; i < shown && Base(set) + i < 32767; ++i) {
    const char* text = GetATokWithInfoAndVersions(set->entry, static_cast<SInt16>(Base(set) + i), nullptr, &set->vm);
    if (!text) continue;
    const SInt16 row = IndexOfChoice(info->values, text);
    if (row >= 0) LSetSelect(true, Cell{row, 0}, info->list);
  }
  if (EntryRef* enable = KernalAttrib(set->read, "EnableParts", &set->vm)) {
    const bool on = KernalTokenFlag(GetATokWithInfoAndVersions(enable, 0, nullptr, &set->vm));
    // True when the wanted state differs from the present one: on with `disabled` 1, or off with
    // `disabled` 0.
    if (on == (info->disabled != 0)) {
      info->disabled = on ? 0 : 1;
      LActivate(on, info->list);
      SetItemEnabled(dial, set->itemIds[0], on);
    }
  }
}

// Writes the selected rows as tokens: with offset 2 and rows 1 and 3 selected, tokens 2 and 3 get
// their values and `at` ends at 4, so tokens from there on are leftovers of a longer value. A
// single-token part stops after the first selected row.
void OutputListData(ItemSet* set, DialogPtr, SInt16) {
  ListSetInfo* info = Info(set);
  if (!info->list) return;
  if (info->record) info->record->hitFlag = 0;
  // A disabled list writes nothing, whatever a click did to it.
  if (info->disabled) return;
  SInt16 at = Base(set);
  if (set->just_one) {
    char pad[] = "NULL";
    FillToksUpTo(set->entry, at, pad);
  }
  Cell cell{0, 0};
  while (LGetSelect(true, &cell, info->list) && at < 32767) {
    WriteToken(set->entry, at++, ChoiceAt(info->values, cell.v));
    if (set->just_one) break;
    // LGetSelect starts looking at the given cell, so without this step it would find the same row
    // again.
    ++cell.v;
  }
  if (!set->just_one && CountTokens(set->entry) > at) KillAllToksAfter(set->entry, at, 1);
}

void CheckListData(ItemSet* set, DialogPtr dial) {
  // Having no recorded versions counts as changed.
  if (set->vm && SameVersions(set->vm)) return;
  RereadListData(set, dial);
}

// The Defaults button changes nothing in lists.
void DoListDefaults(ItemSet*, DialogPtr) {}

void FreeListMemory(ItemSet* set) {
  FreeChoiceVersions(set);
  if (ListSetInfo* info = Info(set)) {
    if (info->list) {
      // The link goes before the list it names is disposed of, and the record goes last, since its
      // fields are needed until then.
      RemoveListLink(info->list);
      LDispose(info->list);
    }
    if (info->record) ExpFree(info->record);
    KillChoiceList(&info->values);
    ExpFree(info);
  }
  set->otherData = nullptr;
}
