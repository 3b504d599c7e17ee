// Calls of parts not built yet (minimal form, see the header).
#include "shell/menus/LaterCalls.h"


namespace {

short checkForSaveResult = 1;

void Note(const std::string& call) { shell_test::LaterCalls().push_back(call); }
std::string Num(long n) { return std::to_string(n); }

}  // namespace

void DoAboutZYM(WindowPtr, short mode) { Note("DoAboutZYM(" + Num(mode) + ")"); }
void GenerateBugReport() { Note("GenerateBugReport"); }
short CheckForSaveCurrent(short which) {
  Note("CheckForSaveCurrent(" + Num(which) + ")");
  return checkForSaveResult;
}
void RenameProjectConfig(const FileRec*, const FileRec* newFile) {
  Note(std::string("RenameProjectConfig(") + (newFile ? newFile->name : "") + ")");
}
void DoGeneralOptions() { Note("DoGeneralOptions"); }
void DoExpOptions() { Note("DoExpOptions"); }
void DoEditorOptions() { Note("DoEditorOptions"); }
void DoBuilderOptions() { Note("DoBuilderOptions"); }
void DoGraphicOptions() { Note("DoGraphicOptions"); }
void DoEasterEgg() { Note("DoEasterEgg"); }
void EasterEgg2() { Note("EasterEgg2"); }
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
void EditScriptInProject(short which) { Note("EditScriptInProject(" + Num(which) + ")"); }
void BringSplashToFront() { Note("BringSplashToFront"); }
void UpdateExpMenu(short mode) { Note("UpdateExpMenu(" + Num(mode) + ")"); }

namespace shell_test {

std::vector<std::string>& LaterCalls() {
  static std::vector<std::string> calls;
  return calls;
}
void SetCheckForSaveCurrentResult(short result) { checkForSaveResult = result; }
std::vector<std::string>& EditorMessages() {
  static std::vector<std::string> texts;
  return texts;
}

}  // namespace shell_test
