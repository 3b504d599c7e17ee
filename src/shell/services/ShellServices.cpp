// The shell's services for the run-time (minimal form, see the header).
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
#include "shell/services/ExtensionCalls.h"
#include "shell/startup/ShellGlobals.h"

char currentExperimentName[256] = "";

EntryRef* GetCurExpEntry(SInt16 mode) {
  char name[sizeof currentExperimentName];
  std::snprintf(name, sizeof name, "%s", CurrentInChange > 0 ? currentExperimentName : "");
  if (CurrentInChange > 0 && !name[0]) SysBeep(10);
  EntryRef* entry = name[0] ? LocateEntry(name) : nullptr;
  if (!entry && mode >= 0) {
    char text[sizeof err_msg];
    std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_ednte, "%s"), name);
    MsgPrint(ScriptMessage(__cfs_SE), 0, text, NORMAL_OPTIONS, LogFP);
  }
  return entry;
}

SInt16 FindInMenu(MenuHandle menu, ConstStr255Param item) {
  if (!menu || !item) return 0;
  const SInt16 count = CountMenuItems(menu);
  for (SInt16 i = 1; i <= count; ++i) {
    Str255 text;
    GetMenuItemText(menu, i, text);
    if (Pstricmp(text, item) == 0) return i;
  }
  return 0;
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
