// The save question before a close (see the header).
#include "shell/scripts/SaveQuestion.h"

#include <cstdio>

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/ScriptFiles.h"
#include "shell/startup/ShellGlobals.h"

namespace {
constexpr short kAnswerYes = 1;
constexpr short kAnswerCancel = 4;
}  // namespace

// A failed write must stop the close: answering 1 regardless would close
// the script and lose the unsaved changes.
SInt32 ShelterableSave(Ptr) { return SaveConfig() == 0 ? 1 : 0; }

short CheckForSave(SaveQuestionProc cautionProc) {
  if (options.autoSave != 2) {
    char text[512];
    std::snprintf(text, sizeof text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_asks, "Save changes to \"%.200s\"?"),
                  ConfigFile.name);
    const short answer = cautionProc ? cautionProc(text) : kAnswerYes;
    if (answer == kAnswerCancel) return 0;
    if (answer != kAnswerYes) return 1;
  }
  return ShelterProc(ShelterableSave, nullptr) ? 1 : 0;
}
