// Calls of parts not built yet (minimal form, see the header).
#include "shell/menus/LaterCalls.h"

namespace {

// Writes each call down as text through Note and collects message texts in a second list, so that
// order and arguments can be compared later.
void Note(const std::string& call) { shell_test::LaterCalls().push_back(call); }
std::string Num(long n) { return std::to_string(n); }

}  // namespace

WindowPtr EditorMsg(const char* title, const char* text, short (*)(WindowPtr), short posRecID) {
  Note(std::string("EditorMsg(") + (title ? title : "") + "," + Num(posRecID) + ")");
  shell_test::EditorMessages().push_back(text ? text : "");
  return nullptr;
}
void AddEditorMsg(WindowPtr, const char* text) {
  Note("AddEditorMsg");
  shell_test::EditorMessages().push_back(text ? text : "");
}
void SEClose() { Note("SEClose"); }
short SEOptionTitleBar(WindowPtr, short modifiers) {
  Note("SEOptionTitleBar(" + Num(modifiers) + ")");
  return 0;
}

namespace shell_test {

std::vector<std::string>& LaterCalls() {
  // The list is built on first use and nothing here empties it. Callers get a reference, so they
  // can clear it between checks.
  static std::vector<std::string> calls;
  return calls;
}
std::vector<std::string>& EditorMessages() {
  static std::vector<std::string> texts;
  return texts;
}

}  // namespace shell_test
