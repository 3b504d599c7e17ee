// The shell's services for the run-time (see the header).
#include "shell/services/ShellServices.h"

#include <cstdio>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/system/ExpRandom.h"
#include "platform/system/Beep.h"
#include "platform/time/Clock.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/services/ExtensionCalls.h"
#include "shell/startup/ShellGlobals.h"

char currentExperimentName[256] = "";

// An item number beyond the menu's end also falls back to the name last stored.
const char* CurrentExperimentName() {
  if (CurrentInChange <= 0) return "";
  // The menu is the record of the experiments; without one (a part run on
  // its own) the name last set stands in.
  if (MenuHandle menu = GetMenuHandle(kExperimentMenuID); menu && CurrentInChange <= CountMenuItems(menu)) {
    Str255 text;
    GetMenuItemText(menu, CurrentInChange, text);
    // The Pascal length byte is at most 255, so the text and its terminator fit the 256 bytes.
    std::memcpy(currentExperimentName, text + 1, text[0]);
    currentExperimentName[text[0]] = 0;
  }
  return currentExperimentName;
}

EntryRef* GetCurExpEntry(SInt16 checkValid) {
  // Runs before the name is read, so the lookup below works from the updated list.
  if (checkValid >= 1 && loadedState == project_loaded && !UpdateExperimentEntries()) return nullptr;
  char name[sizeof currentExperimentName];
  std::snprintf(name, sizeof name, "%s", CurrentExperimentName());
  // Beeps only when an experiment is selected but its name is empty; having no current experiment
  // makes no sound.
  if (CurrentInChange > 0 && !name[0]) SysBeep(10);
  EntryRef* entry = name[0] ? LocateEntry(name) : nullptr;
  // An empty name takes this path too, so 0 or more reports even when no experiment is current.
  if (!entry && checkValid >= 0) {
    char text[sizeof err_msg];
    std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_ednte, "%s"), name);
    MsgPrint(ScriptMessage(__cfs_SE), 0, text, NORMAL_OPTIONS, LogFP);
  }
  return entry;
}

namespace shell_test {
void ResetShellServices() {
  currentExperimentName[0] = 0;
  CurrentInChange = 0;
  ResetMemoryCheckCalls();
  runWindowMonitorOption = 0;
  SetDefTrials(1, 1);
}
}  // namespace shell_test
