// The editor's menu commands, its slots around a script reload, and what
// the shell's menus open of the editor and the help reader (help pages
// and the help find dialog, the evaluator, LOG comments and the script
// change report).
//
// Minimal form until the editor's commands and those windows: the command
// hook handles the File menu's Save, Save As, Save A Copy, Print and the
// Edit menu's Undo, Cut, Copy, Paste, Clear and Select All, which the
// windows need now; everything else is left to the shell (0). The reload
// slots keep only the restore flag. The openers are recorded (tests read
// the record) and open nothing; the help file never opens.
#pragma once

#include <string>
#include <vector>

#include "platform/events/Events.h"
#include "platform/windows/Window.h"
// The help reader's openers, which the menus reach through this header.
#include "editor/help/HelpReader.h"

// The `CommandHook` of editor windows: 1 when the editor handled it.
short EditorCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event);
// The `PrepareForChange` and `RestoreAfterChange` slots.
void EditorSetRestoreFlag(WindowPtr wind);
void EditorRestoreMenu(WindowPtr window);
extern short restoreNeeded;

void OpenEvaluator();
void OpenLogComment();
void ShowScriptChanges();

namespace editor_test {
// The calls made so far, oldest first.
std::vector<std::string>& EditorCommandCalls();
}  // namespace editor_test
