// The calls the menu handlers, the run window and the console make into
// parts that are not built yet: message windows and the live script
// window.
//
// Minimal form until each owner's own work: every call is recorded (tests
// read the record) and does nothing else; `EditorMsg` gives no window.
// When an owner defines one of these calls, its line here goes.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/windows/Window.h"
// The scripts dialog is real now; the menus reach it through this header.
#include "shell/scripts/ScriptsDialog.h"
// So are the options dialogs and the bug report.
#include "shell/options/OptionsDialogs.h"
#include "shell/debug/BugReport.h"

// A message window titled `title` showing `text`, closed through
// `closeProc`, placed by position record `posRecID`; null while there are
// none. `AddEditorMsg` adds text at its end.
WindowPtr EditorMsg(const char* title, const char* text, short (*closeProc)(WindowPtr), short posRecID);
void AddEditorMsg(WindowPtr window, const char* text);
// Closes the live script window.
void SEClose();
// The live script window's title-bar procedure.
short SEOptionTitleBar(WindowPtr window, short modifiers);

namespace shell_test {
// The calls made so far, oldest first, as "Name" or "Name(arguments)".
std::vector<std::string>& LaterCalls();
// The texts of the message windows `EditorMsg` was asked for, and those
// added by `AddEditorMsg`, oldest first.
std::vector<std::string>& EditorMessages();
}  // namespace shell_test
