// Changing the current experiment (see the header).
#include "shell/scripts/ExperimentChange.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/TokenRead.h"
#include "shell/console/Console.h"
#include "shell/log/LogFile.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ExperimentSetup.h"
#include "shell/scripts/ProjectScripts.h"
#include "shell/scripts/SaveQuestion.h"
#include "shell/scripts/ScriptResources.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

// Switches the current experiment and keeps the menu, the project's list and the script's entries
// in step with it. CurrentInChange, a 1-based menu item, is the shared state: NewChangeExp moves
// it once the closing steps have agreed, then either sets up again within the script or reads
// another one. UpdateExpMenu finds the current item again by its text after a rebuild, so a rename
// changes that text first. List records count from 0, so item numbers are reduced by one on their
// way to Record.
EntryRef* ExperimentsEntry() {
  char keyword[256];
  nstrcpy(keyword, ConstantString(ZYM_SHELL_KEYWORDS, __sgc_ex, "Experiments"), sizeof keyword);
  return LocateEntry(keyword);
}

// An index outside the list gives null, so callers can pass an item number less one without
// checking it; item 0 becomes -1 and finds nothing.
const ExpStruct* Record(ZYMList list, SInt16 index) {
  return index >= 0 && index < list->count ? static_cast<ExpStruct*>(GetFromList(list, index)) : nullptr;
}

void MaybeOpenLayout() {
  if (currentIsFactor && options.designModeOn && options.builderOn) shellBuilderHooks.OpenGraphicLayout();
}

}  // namespace

short NewChangeExp(short which) {
  // Nothing loaded: there is no experiment to set up; the choice is only
  // recorded.
  if (loadedState == none_loaded) {
    CurrentInChange = which;
    return 1;
  }
  if (which == CurrentInChange) return 0;
  if (!CloseUp()) return 0;
  if (!DoDlogList(ConstantString(ZYM_SHELL_KEYWORDS, __sgc_cd2, ""))) {
    // The experiment stays current: its LOG and resource files, which the
    // close let go of, are opened again, or its runs would log nothing.
    OpenScriptLog();
    OpenResourcesForScript();
    RealBannerUpdate();
    return 0;
  }
  const short previous = CurrentInChange;
  CurrentInChange = which;
  char name[256];
  nstrcpy(name, CurrentExperimentName(), sizeof name);
  NewSetCurExp(which);
  SInt32 config = 0;
  bool sameScript = loadedState != project_loaded;
  if (!sameScript) {
    // The answer holds the position in the high half and the configuration in the low half:
    // position 3 in configuration 130 is 3 * 65536 + 130 = 196738. A script outside a project
    // skips this and counts as the same script.
    config = GetExpConfig(name);
    sameScript = static_cast<short>(config & 0xFFFF) == CurrentConfigID;
  }
  if (sameScript) {
    // The menu outlives the clearing of the script's menus.
    MenuHandle menu = GetMenuHandle(kExperimentMenuID);
    // DeleteMenu only takes the menu out of the bar. The handle stays valid and goes back in once
    // ClearMenus is done.
    if (menu) DeleteMenu(kExperimentMenuID);
    ClearMenus();
    if (menu) InsertMenu(menu, -1);
    forceCurrentCurrent = 1;
    // InitExp takes the number within the script. In a project the menu mixes several scripts, so
    // item 5 may be position 2 of its own script and is then set up as 2.
    InitExp(loadedState == project_loaded ? static_cast<short>((config >> 16) & 0xFFFF) : which);
  } else {
    ClearMenus();
    // Noted before the other script is read, so that the previous experiment is known if the
    // reading fails.
    backUpCurrent = previous;
    forceCurrentCurrent = 1;
    ZYMInitialize();
  }
  forceCurrentCurrent = 0;
  MaybeOpenLayout();
  // A failed change must not match the script any more, so the next one
  // reads it afresh.
  if (!CurrentInChange) --CurrentConfigID;
  return 1;
}

void ChangeToExpByName(const char* name) {
  MenuHandle menu = MakeExpMenuForScript();
  Str255 item;
  c2pstrcpy(item, name ? name : "");
  // An unknown name gives item 0, and the current experiment stays as it is.
  if (const SInt16 at = FindInMenu(menu, item)) NewChangeExp(at);
}

short CheckForSaveCurrent(short newID) {
  if (!configDirty || loadedState != project_loaded) return 1;
  ZYMList list = ExList();
  const ExpStruct* from = Record(list, static_cast<SInt16>(CurrentInChange - 1));
  const ExpStruct* to = Record(list, static_cast<SInt16>(newID - 1));
  // Only a change to another configuration asks. Two experiments of one script share confRef, so
  // the changed script stays loaded.
  if (from && to && from->confRef != to->confRef) return CheckForSave(CautionWithCancel);
  return 1;
}

void UpdateExpMenu(short reinit) {
  Str255 noted{};
  // The text is noted before the rebuild, because an item's number can change when experiments are
  // added, removed or sorted, while its name still finds it.
  if (MenuHandle old = GetMenuHandle(kExperimentMenuID); old && CurrentInChange > 0)
    GetMenuItemText(old, CurrentInChange, noted);
  MenuHandle menu = MakeExpMenu();
  CurrentInChange = noted[0] ? FindInMenu(menu, noted) : static_cast<SInt16>(0);
  if (!CurrentInChange) {
    // CurrentInChange is 0 here, so NewChangeExp does not stop at its test for the item being
    // current already.
    NewChangeExp(1);
    return;
  }
  if (loadedState == project_loaded) {
    const ExpStruct* rec = Record(ExList(), static_cast<SInt16>(CurrentInChange - 1));
    if (rec && rec->confRef != CurrentConfigID) {
      // Cleared so that even item 1 is set up afresh. Without reinit it stays 0, and no experiment
      // is current on return.
      CurrentInChange = 0;
      if (reinit) NewChangeExp(1);
      return;
    }
  }
  NewSetCurExp(CurrentInChange);
  RealBannerUpdate();
  if (menu) CheckMenuItem(menu, CurrentInChange, true);
}

short FindLocalExp(short local) {
  ZYMList list = ExList();
  for (SInt16 i = 0; i < list->count; ++i) {
    const ExpStruct* rec = Record(list, i);
    // Positions start again in each script, so the position alone would also match experiments of
    // other scripts.
    if (rec->confRef == CurrentConfigID && rec->pos == local) return static_cast<short>(i + 1);
  }
  return 0;
}

short LocalToGlobalExpIndex(short local) {
  const short index = FindLocalExp(local);
  if (!index) AssertFailure("LocalToGlobalExpIndex", __LINE__, __FILE__);
  return index;
}

void EditScriptInProject(short which) {
  if (which < 1) return;
  const ExpStruct* rec = Record(ExList(), static_cast<SInt16>(which - 1));
  if (!rec) return;
  Handle conf = GetResource(kConfigType, rec->confRef);
  if (!conf) return;
  char text[kConfigBlockSize + 1];
  const Size size = GetHandleSize(conf);
  // Longer records are cut to the block size; the extra byte of the buffer holds the NUL.
  const size_t n = static_cast<size_t>(size < kConfigBlockSize ? size : kConfigBlockSize);
  std::memcpy(text, *conf, n);
  text[n] = 0;
  ReleaseResource(conf);
  FileRec file{};
  if (Str2FileRec(&file, text) == noErr) shellEditorHooks.OpenEditor(&file, 0, 1, 0);
}

short ChangeCurrentInExpList(const char* oldName, const char* name, BeforeChangeProc proc) {
  if (!oldName || !name) return 0;
  char newName[kExpNameMax + 1];
  if (std::strlen(name) > static_cast<size_t>(kExpNameMax)) {
    // A name that is too long is reported but does not stop the rename, which goes on with the cut
    // name.
    MsgPrint(ScriptMessage(__cfs_SE), 7,
             ConstantString(ZYM_SHELL_MESSAGES, __sgm_ENL3, "Experiment names are at most 39 characters long."),
             ALLOW_OK + OK_DEFAULT, nullptr);
  }
  nstrcpy(newName, name, sizeof newName);
  EntryRef* experiments = ExperimentsEntry();
  char old[256];
  nstrcpy(old, oldName, sizeof old);
  EntryRef* entry = experiments ? LocateEntry(old) : nullptr;
  if (!entry) return 0;
  if (loadedState == project_loaded) {
    ZYMList list = ExList();
    // The search covers inactive records and other scripts and ignores case. It runs before
    // anything is altered, so a refusal leaves list, menu and entries as they were.
    for (SInt16 i = 0; i < list->count; ++i) {
      if (strcasecmp(Record(list, i)->name, newName) == 0) {
        MsgPrint(ScriptMessage(__cfs_SE), 0,
                 ConstantString(ZYM_SHELL_MESSAGES, __sgm_nsip, "That name is already used in the project."),
                 ALLOW_OK + OK_DEFAULT, nullptr);
        return 0;
      }
    }
    // The current item stands for the CurrentInChange-th active record.
    SInt16 active = 0;
    for (SInt16 i = 0; i < list->count; ++i) {
      auto* rec = static_cast<ExpStruct*>(GetFromList(list, i));
      // The counter moves on active records only. With flags 1, 0, 1 and CurrentInChange 2, the
      // third record is renamed.
      if (rec->active && ++active == CurrentInChange) {
        nstrcpy(rec->name, newName, sizeof rec->name);
        break;
      }
    }
    // PutExList sorts before it saves, so the renamed record may move and an index found above no
    // longer holds.
    PutExList();
  }
  if (MenuHandle menu = GetMenuHandle(kExperimentMenuID); menu && CurrentInChange > 0) {
    Str255 text;
    c2pstrcpy(text, newName);
    // UpdateExpMenu below reads this text to find the current item in the rebuilt menu; with the
    // old name it would find none and switch to the first.
    SetMenuItemText(menu, CurrentInChange, text);
  }
  if (const SInt16 at = IsInListOfToksWithVersions(experiments, old, nullptr)) {
    // The search answers from 1, with 0 for not found, while SetATok counts from 0.
    SetATok(experiments, static_cast<SInt16>(at - 1), newName);
  }
  // At this point the list, the menu and the experiments entry have the new name, but the entry
  // itself still has the old one.
  if (proc) proc(entry, old, newName);
  ChangeEntryName(entry, newName);
  UpdateExpMenu(1);
  return 1;
}
