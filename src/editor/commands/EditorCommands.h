// The editor's menu commands (its `CommandHook`), its slots around a
// script reload, the rules that make a window the current script's window
// (live or plain), and what the shell's menus open of the editor.
//
// The help openers and `OpenLogComment` are still minimal forms here
// (recorded, open nothing) until the help reader and LOG comments land.
#pragma once

#include <string>
#include <vector>

#include "editor/evaluator/Evaluate.h"
#include "editor/messages/EditorMessages.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"

// The `CommandHook` of editor windows: 1 when the editor handled it.
short EditorCommand(short commandChar, WindowPtr wind, SInt32 command, EventRecord* event);
// The `PrepareForChange` and `RestoreAfterChange` slots.
void EditorSetRestoreFlag(WindowPtr wind);
void EditorRestoreMenu(WindowPtr window);
extern short restoreNeeded;

// Applies `options.teWrapDefault` to every window but the script's and help.
void EditorCorrectWraparounds();
// Makes `wind` the current script's window, live with interactive editing.
void SetCharacteristicsOfCurrent(WindowPtr wind);
// The first editor window (in opening order) that shows the current script.
WindowPtr FindCurrentScriptWindow();
// Reapplies the current-script rules after `options.interactiveEdit` changed.
void CheckOnCurrentScriptWindow();
// Nonzero when interactive editing may be switched (asks over unsaved edits).
short ReallyWantToChange();

// 0: the help find dialog; n: help page n.
void OpenHelp(short page);
// Nonzero when the help file could be opened.
short DoHelpInit();
void OpenAPage(short page, WindowPtr window);
void OpenLogComment();

namespace editor_test {
// The calls made so far, oldest first.
std::vector<std::string>& EditorCommandCalls();
}  // namespace editor_test
