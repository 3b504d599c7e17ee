// The calls the menu handlers, the run window and the console make into
// parts that are not built yet: the about box, help pages of the shell,
// the bug report, the experiment switch, the options
// dialogs, the easter eggs, message windows, the live script window, the
// splash and the experiment menu's rebuild.
//
// Minimal form until each owner's own work: every call is recorded (tests
// read the record) and does nothing else. `CheckForSaveCurrent` agrees,
// `EditorMsg` gives no window. When an owner
// defines one of these calls, its line here goes.
#pragma once

#include <string>
#include <vector>

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"
// The scripts dialog is real now; the menus reach it through this header.
#include "shell/scripts/ScriptsDialog.h"

struct EntryRef;

void DoAboutZYM(WindowPtr splash, short mode);
void GenerateBugReport();
// Nonzero when the current experiment may be left for experiment `which`.
short CheckForSaveCurrent(short which);
// The project's 'CONF' record named after `oldFile` takes `newFile`.
void RenameProjectConfig(const FileRec* oldFile, const FileRec* newFile);
void DoGeneralOptions();
void DoExpOptions();
void DoEditorOptions();
void DoBuilderOptions();
void DoGraphicOptions();
void DoEasterEgg();
void EasterEgg2();
// A message window titled `title` showing `text`, closed through
// `closeProc`, placed by position record `posRecID`; null while there are
// none. `AddEditorMsg` adds text at its end.
WindowPtr EditorMsg(const char* title, const char* text, short (*closeProc)(WindowPtr), short posRecID);
void AddEditorMsg(WindowPtr window, const char* text);
// Closes the live script window.
void SEClose();
// The live script window's title-bar procedure.
short SEOptionTitleBar(WindowPtr window, short modifiers);
// Opens the script of project experiment `which` for editing.
void EditScriptInProject(short which);
// Brings the splash window to the front when it is showing.
void BringSplashToFront();
// Rebuilds the experiment menu from the experiment list.
void UpdateExpMenu(short mode);

namespace shell_test {
// The calls made so far, oldest first, as "Name" or "Name(arguments)".
std::vector<std::string>& LaterCalls();
// What `CheckForSaveCurrent` answers next (1 by default, kept until
// changed).
void SetCheckForSaveCurrentResult(short result);
// The texts of the message windows `EditorMsg` was asked for, and those
// added by `AddEditorMsg`, oldest first.
std::vector<std::string>& EditorMessages();
}  // namespace shell_test
