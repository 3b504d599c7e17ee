// The check-box kind: one box per name of "Checkboxes". The value holds, in
// box order, the name of every box that is on and the off value of every
// box that is off (with "OffValues"); with "LeaveOthers" other tokens keep
// their places among them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "platform/controls/Control.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/kernel/ChoiceParts.h"
#include "toolkit/kernel/KernalAttributes.h"

namespace {

CheckboxesSetInfo* Info(ItemSet* set) { return static_cast<CheckboxesSetInfo*>(set->otherData); }

std::vector<std::string> Texts(EntryRef* ref) {
  std::vector<std::string> out;
  SInt16 count = 0;
  TokenValue* values = GetToksWithVersions(ref, &count, nullptr);
  for (SInt16 i = 0; values && i < count; ++i) out.emplace_back(values[i].result.string ? values[i].result.string : "");
  if (values) FreeToks(values, count);
  return out;
}

bool IsBoxToken(CheckboxesSetInfo* info, const std::string& text) {
  return IndexOfChoice(info->names, text.c_str()) >= 0 ||
         (info->invNames && IndexOfChoice(info->invNames, text.c_str()) >= 0);
}

bool BoxIsOn(DialogPtr dial, SInt16 item) {
  auto control = reinterpret_cast<ControlHandle>(GetDItemCtl(dial, item));
  return control && GetControlValue(control) != 0;
}

// One off value per box, the empty text where "OffValues" has no token.
ZYMList ReadOffValues(EntryRef* read, SInt16 boxes) {
  EntryRef* attrib = KernalAttrib(read, "OffValues");
  if (!attrib) return nullptr;
  ZYMList off = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 8);
  for (SInt16 i = 0; off && i < boxes; ++i) {
    char text[256] = "";
    KernalTokenText(attrib, i, text, sizeof text);
    if (AddToZYMList(off, text, 0) < 0) break;
  }
  return off;
}

}  // namespace

SInt16 PreSetUpChecks(ItemSet* set, KernalTemplate* dial) {
  ZYMList names = ReadChoiceNames(set->read, "Checkboxes");
  if (!names) return MissingChoiceNames("List of checkbox names not found for dialog.");
  auto* info = static_cast<CheckboxesSetInfo*>(ExpMalloc(sizeof(CheckboxesSetInfo)));
  if (!info) {
    KillList(names);
    return 0;
  }
  *info = CheckboxesSetInfo{names, ReadOffValues(set->read, names->count), 0};
  info->leaveOthers = KernalFlag(set->read, "LeaveOthers") ? 1 : 0;
  set->otherData = info;
  return MakeCheckItems(set, dial);
}

SInt16 MakeCheckItems(ItemSet* set, KernalTemplate* dial) {
  return MakeControlItems(set, dial, ctrlItem + chkCtrl, Info(set)->names);
}

SInt16 CheckAcceptToken(ItemSet* set, const char* text) { return IndexOfChoice(Info(set)->names, text) >= 0; }

void SetUpChecks(ItemSet* set, DialogPtr dial) {
  RereadCheckData(set, dial);
  WriteOutCheckData(set, dial);
}

void RereadCheckData(ItemSet* set, DialogPtr dial) {
  CheckboxesSetInfo* info = Info(set);
  FreeChoiceVersions(set);
  SInt16 count = 0;
  TokenValue* values = GetToksWithVersions(set->entry, &count, &set->vm);
  // Only as many tokens as there are boxes are looked at; with
  // "LeaveOthers" the other tokens among them do not count, or a box
  // written after them would show off and be lost at the next hit.
  std::vector<std::string> looked;
  for (SInt16 t = 0; values && t < count && static_cast<SInt16>(looked.size()) < set->itemCount; ++t) {
    const std::string text = values[t].result.string ? values[t].result.string : "";
    if (!info->leaveOthers || IsBoxToken(info, text)) looked.push_back(text);
  }
  for (SInt16 box = 0; box < set->itemCount; ++box) {
    const bool on = std::find(looked.begin(), looked.end(), ChoiceAt(info->names, box)) != looked.end();
    SetDItemValue(dial, set->itemIds[box], on ? 1 : 0);
  }
  if (values) FreeToks(values, count);
  EnableChoiceControls(set, dial);
}

void WriteOutCheckData(ItemSet* set, DialogPtr dial) {
  CheckboxesSetInfo* info = Info(set);
  std::vector<std::string> tokens = Texts(set->entry);
  size_t p = 0;
  auto skip = [&] {
    if (!info->leaveOthers) return;
    while (p < tokens.size() && !IsBoxToken(info, tokens[p])) ++p;
  };
  skip();
  for (SInt16 box = 0; box < set->itemCount && p < 32767; ++box) {
    const char* token = BoxIsOn(dial, set->itemIds[box]) ? ChoiceAt(info->names, box)
                        : info->invNames                  ? ChoiceAt(info->invNames, box)
                                                          : nullptr;
    if (!token) continue;
    // An equal token is left alone, so that showing the dialog changes
    // nothing in the script.
    if (p >= tokens.size() || tokens[p] != token) {
      std::string copy = token;
      SetOrAddATok(set->entry, static_cast<SInt16>(p), copy.data());
      if (p < tokens.size())
        tokens[p] = token;
      else
        tokens.emplace_back(token);
    }
    ++p;
    skip();
  }
  SkipOthers(set, static_cast<SInt16>(std::min<size_t>(p, 32767)));
}

void SkipOthers(ItemSet* set, SInt16 p) {
  CheckboxesSetInfo* info = Info(set);
  const std::vector<std::string> tokens = Texts(set->entry);
  for (auto i = static_cast<SInt16>(tokens.size() - 1); i >= p && i >= 0; --i)
    if (IsBoxToken(info, tokens[static_cast<size_t>(i)])) KillATok(set->entry, i, 0);
}

void OutputCheckData(ItemSet* set, DialogPtr dial, SInt16 index) {
  if (index < 0 || index >= set->itemCount) return;
  const SInt16 item = set->itemIds[index];
  SetDItemValue(dial, item, BoxIsOn(dial, item) ? 0 : 1);
  WriteOutCheckData(set, dial);
}

void CheckCheckData(ItemSet* set, DialogPtr dial) {
  if (set->vm && SameVersions(set->vm)) return;
  RereadCheckData(set, dial);
}

// The Defaults button changes nothing in check boxes.
void DoCheckDefaults(ItemSet*, DialogPtr) {}

void FreeCheckMemory(ItemSet* set) {
  FreeChoiceVersions(set);
  if (CheckboxesSetInfo* info = Info(set)) {
    KillChoiceList(&info->names);
    KillChoiceList(&info->invNames);
    ExpFree(info);
  }
  set->otherData = nullptr;
}
