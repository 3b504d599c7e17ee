// The calls the menu handlers make into parts of the shell that are not
// built yet: the about box, help pages of the shell,
// the bug report, the run window and the start of runs, the console, the
// experiment switch and the options dialogs.
//
// Minimal form until each owner's own work: every call is recorded (tests
// read the record) and does nothing else. `CheckForSaveCurrent` agrees,
// `ExternRunExp` answers 1. When an owner defines one of these calls,
// its line here goes.
#pragma once

#include <string>
#include <vector>

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"
// The scripts dialog is real now; the menus reach it through this header.
#include "shell/scripts/ScriptsDialog.h"
// So is the bug report.
#include "shell/debug/BugReport.h"

struct EntryRef;

void DoAboutZYM(WindowPtr splash, short mode);
void OpenRunWindow();
void CloseRunWindow(short save);
SInt16 ExternRunExp(EntryRef* entry, short mode);
void Open_BannerWindow();
void SetConsoleBuildingMode(short run);
void RealBannerUpdate();
// Nonzero when the current experiment may be left for experiment `which`.
short CheckForSaveCurrent(short which);
// The project's 'CONF' record named after `oldFile` takes `newFile`.
void RenameProjectConfig(const FileRec* oldFile, const FileRec* newFile);
void DoGeneralOptions();
void DoExpOptions();
void DoEditorOptions();
void DoBuilderOptions();
void DoGraphicOptions();

namespace shell_test {
// The calls made so far, oldest first, as "Name" or "Name(arguments)".
std::vector<std::string>& LaterCalls();
// What `ExternRunExp` and `CheckForSaveCurrent` answer next (1 and 1 by
// default, kept until changed).
void SetExternRunResult(SInt16 result);
void SetCheckForSaveCurrentResult(short result);
}  // namespace shell_test
