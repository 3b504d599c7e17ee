// The calls the menu handlers make into parts of the shell that are not
// built yet: the about box, help pages of the shell,
// the bug report, the run window and the start of runs, the console, the
// scripts dialog and the options dialogs.
//
// Minimal form until each owner's own work: every call is recorded (tests
// read the record) and does nothing else. `ExternRunExp` answers 1. When
// an owner defines one of these calls, its line here goes.
#pragma once

#include <string>
#include <vector>

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"

struct EntryRef;

void DoAboutZYM(WindowPtr splash, short mode);
void GenerateBugReport();
void OpenRunWindow();
void CloseRunWindow(short save);
SInt16 ExternRunExp(EntryRef* entry, short mode);
void Open_BannerWindow();
void SetConsoleBuildingMode(short run);
void RealBannerUpdate();
void DoScriptsDialog(short mode, short which);
void DoGeneralOptions();
void DoExpOptions();
void DoEditorOptions();
void DoBuilderOptions();
void DoGraphicOptions();

namespace shell_test {
// The calls made so far, oldest first, as "Name" or "Name(arguments)".
std::vector<std::string>& LaterCalls();
// What `ExternRunExp` answers next (1 by default, kept until changed).
void SetExternRunResult(SInt16 result);
}  // namespace shell_test
