// The editor's commands for the shell's menus (minimal form, see the header).
#include "editor/EditorCommands.h"

namespace {
void Note(const std::string& call) { editor_test::EditorCommandCalls().push_back(call); }
}  // namespace

void OpenHelp(short page) { Note("OpenHelp(" + std::to_string(page) + ")"); }
short DoHelpInit() {
  Note("DoHelpInit");
  return 0;
}
void OpenAPage(short page, WindowPtr) { Note("OpenAPage(" + std::to_string(page) + ")"); }
void OpenEvaluator() { Note("OpenEvaluator"); }
void OpenLogComment() { Note("OpenLogComment"); }
void ShowScriptChanges() { Note("ShowScriptChanges"); }

namespace editor_test {
std::vector<std::string>& EditorCommandCalls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace editor_test
