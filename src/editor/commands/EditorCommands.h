// The editor's menu commands (its `CommandHook`), its slots around a
// script reload, the rules that make a window the current script's window
// (live or plain), and what the shell's menus open of the editor.
//
// The menus reach the evaluator, the message windows, the help reader and
// LOG comments through this header.
#pragma once

#include <string>
#include <vector>

#include "editor/evaluator/Evaluate.h"
#include "editor/help/HelpReader.h"
#include "editor/logcomment/LogComment.h"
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

