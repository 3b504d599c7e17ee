// What the shell's menus open of the editor and the help reader: help
// pages and the help find dialog, the evaluator, LOG comments and the
// script change report.
//
// Minimal form until the editor's own work: every call is recorded (tests
// read the record) and opens nothing; the help file never opens.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/Window.h"

// 0: the help find dialog; n: help page n.
void OpenHelp(short page);
// Nonzero when the help file could be opened.
short DoHelpInit();
void OpenAPage(short page, WindowPtr window);
void OpenEvaluator();
void OpenLogComment();
void ShowScriptChanges();

namespace editor_test {
// The calls made so far, oldest first.
std::vector<std::string>& EditorCommandCalls();
}  // namespace editor_test
