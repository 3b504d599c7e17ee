// The experiment menu and the list brought in line (see the header).
#include "shell/scripts/ExperimentMenu.h"

#include <cstring>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/ResFileScope.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/TokenRead.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Builds the experiment menu, stores the current choice and brings the experiment list in line
// with an edited script. Both menu builders start from an emptied menu 251; one fills it from the
// script's entry, the other from the active records of `exList`. `UpdateExperimentEntries` matches
// the entry's tokens to the list's records, writes the list, makes the script's first record
// current and rebuilds the menu last. `CurrentInChange` is a 1-based place in that sorted list,
// while 'CUR#' 401 keeps it 0-based.
EntryRef* ExperimentsEntry() {
  char keyword[256];
  nstrcpy(keyword, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_ex, "Experiments"), sizeof keyword);
  return LocateEntry(keyword);
}

MenuHandle FreshMenu() {
  if (MenuHandle old = GetMenuHandle(kExperimentMenuID)) {
    // Taken out of the menu bar before it is disposed, so the bar never holds a freed menu.
    DeleteMenu(kExperimentMenuID);
    DisposeMenu(old);
  }
  Str255 title;
  c2pstrcpy(title, "Change");
  MenuHandle menu = NewMenu(kExperimentMenuID, title);
  // -1 installs it as a submenu, without a title of its own in the bar.
  if (menu) InsertMenu(menu, -1);
  return menu;
}

void AddToMenu(const char* word, MenuHandle menu) {
  Str255 text;
  c2pstrcpy(text, word);
  AppendMenuItemText(menu, text);
}

void ReportNoEntry(unsigned short flags) {
  MsgPrint(ScriptMessage(__cfs_SE), 0,
           ConstantString(ZYM_SHELL_MESSAGES, __sgm_eenf, "The script has no experiments entry."), flags, LogFP);
}

}  // namespace

MenuHandle MakeExpMenuForScript() {
  MenuHandle menu = FreshMenu();
  EntryRef* entry = ExperimentsEntry();
  if (!entry) {
    ReportNoEntry(NORMAL_OPTIONS);
    // `InitExp` takes null as a failed load and backs out.
    return nullptr;
  }
  const SInt16 count = CountTokens(entry);
  for (SInt16 i = 0; menu && i < count; ++i) {
    // A token that gives no reference adds no item.
    if (EntryRef* exp = GetAReferenceWithInfoAndVersions(entry, i, nullptr, nullptr)) {
      char name[256];
      GetEntryName(name, exp);
      AddToMenu(name, menu);
    }
  }
  return menu;
}

MenuHandle MakeExpMenu() {
  if (loadedState != project_loaded) return MakeExpMenuForScript();
  MenuHandle menu = FreshMenu();
  DrawMenuBar();
  // Reads the list anew from `HomeResource`, so changes in memory must have been written with
  // `PutExList` before this call.
  GetExList();
  for (SInt16 i = 0; menu && i < exList->count; ++i) {
    const auto* rec = static_cast<ExpStruct*>(GetFromList(exList, i));
    // Active records sort first, so menu item n is the record at list index n - 1.
    if (rec->active) AddToMenu(rec->name, menu);
  }
  return menu;
}

void NewSetCurExp(short which) {
  if (loadedState != project_loaded || HomeResource <= 0) return;
  ResFileScope files(HomeResource);
  // Looks in the current resource file alone, which the scope above has made `HomeResource`.
  Handle rec = Get1Resource('CUR#', 401);
  if (!rec) {
    rec = NewHandleClear(2);
    Str255 name;
    c2pstrcpy(name, "Current experiment in menu");
    AddResource(rec, 'CUR#', 401, name);
  }
  if (GetHandleSize(rec) >= 2) {
    // Stored 0-based, high byte first: a `which` of 3 gives the bytes 0 and 2. `ZYMInitialize`
    // adds the 1 again after reading it.
    const UInt16 v = static_cast<UInt16>(which - 1);
    (*rec)[0] = static_cast<char>(v >> 8);
    (*rec)[1] = static_cast<char>(v);
    // `WriteResource` writes only a resource marked as changed, so the mark comes first.
    ChangedResource(rec);
    WriteResource(rec);
    UpdateResFile(HomeResource);
  }
}

short UpdateExperimentEntries() {
  EntryRef* entry = ExperimentsEntry();
  if (!entry) {
    ReportNoEntry(ALLOW_OK + OK_DEFAULT);
    return 0;
  }
  ZYMList list = ExList();
  bool changed = false;
  // Every token's record, however many tokens there are.
  std::vector<bool> keep(static_cast<size_t>(list->count), false);
  const SInt16 count = CountTokens(entry);
  for (SInt16 j = 0; j < count; ++j) {
    EntryRef* exp = GetAReferenceWithInfoAndVersions(entry, j, nullptr, nullptr);
    // A skipped token still counts for `pos`: with tokens A, an unresolved one and B, B gets 3.
    if (!exp) continue;
    ExpStruct key{};
    char name[256];
    GetEntryName(name, exp);
    nstrcpy(key.name, name, sizeof key.name);
    // `pos` is one byte: a second record at 255 would stand for the wrong
    // experiment.
    if (j + 1 > 255) {
      char text[512];
      std::snprintf(text, sizeof text,
                    ConstantString(ZYM_SHELL_MESSAGES, __sgm_expos,
                                   "\"%.100s\" stands beyond the 255th experiment of its script and is left out."),
                    key.name);
      MsgPrint(GlobalString(sc_FILE_ERROR), 7, text, ALLOW_OK + OK_DEFAULT, nullptr);
      // No `keep` flag is set for this token, so it does not save a record from the removal below.
      continue;
    }
    key.pos = static_cast<UInt8>(j + 1);
    key.confRef = CurrentConfigID;
    // Compares with `ExCompare`: the same script and the same name in any letter case.
    SInt16 index = IsInList(list, &key);
    if (index >= 0) {
      static_cast<ExpStruct*>(GetFromList(list, index))->pos = key.pos;
    } else {
      key.active = 1;
      // Swapped for one lookup that ignores the script. This script has no record of the name, so
      // a clash comes from another script. `ExCompare` must be back before the next token is
      // looked up.
      list->compare = ExEnabledNameOnly;
      const bool clash = IsInList(list, &key) >= 0;
      list->compare = ExCompare;
      if (clash) {
        char text[512];
        const char* format =
            ConstantString(ZYM_SHELL_MESSAGES, __sgm_asna, "An active experiment is already named \"%.100s\".");
        std::snprintf(text, sizeof text, format, key.name);
        MsgPrint(GlobalString(sc_FILE_ERROR), 7, text, ALLOW_OK + OK_DEFAULT, nullptr);
        // The record is still added, but stays out of a project's menu.
        key.active = 0;
      }
      index = AddToZYMList(list, &key, 0);
      if (index < 0) continue;
      // `keep` runs parallel to the list by index. That holds because the list is not sorted until
      // `PutExList`, after the removals.
      keep.resize(static_cast<size_t>(list->count), false);
      changed = true;
    }
    keep[static_cast<size_t>(index)] = true;
  }
  // Goes backwards because a removal moves the later records down, which would part them from
  // their `keep` flags. Records of other scripts stay.
  for (SInt16 i = static_cast<SInt16>(list->count - 1); i >= 0; --i) {
    if (static_cast<ExpStruct*>(GetFromList(list, i))->confRef == CurrentConfigID && !keep[static_cast<size_t>(i)]) {
      RemoveListItem(list, i);
      changed = true;
    }
  }
  if (!changed) return 1;
  PutExList();
  // Searched only after `PutExList` has sorted the list, as that moves the records. With this
  // script's first record at index 2, `first` is 3; it stays 0 when none is left.
  short first = 0;
  for (SInt16 i = 0; i < list->count; ++i) {
    if (static_cast<ExpStruct*>(GetFromList(list, i))->confRef == CurrentConfigID) {
      first = static_cast<short>(i + 1);
      break;
    }
  }
  CurrentInChange = first;
  if (first) {
    // Copied out before `MakeExpMenu` below reads the list again.
    nstrcpy(currentExperimentName, static_cast<ExpStruct*>(GetFromList(list, first - 1))->name,
            sizeof currentExperimentName);
    NewSetCurExp(first);
  }
  if (loadedState == project_loaded)
    MakeExpMenu();
  else
    MakeExpMenuForScript();
  return first ? 1 : 0;
}
