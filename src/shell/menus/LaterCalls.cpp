// Calls of parts not built yet (minimal form, see the header).
#include "shell/menus/LaterCalls.h"


namespace {

SInt16 externRunResult = 1;
short checkForSaveResult = 1;

void Note(const std::string& call) { shell_test::LaterCalls().push_back(call); }
std::string Num(long n) { return std::to_string(n); }

}  // namespace

void DoAboutZYM(WindowPtr, short mode) { Note("DoAboutZYM(" + Num(mode) + ")"); }
void OpenRunWindow() { Note("OpenRunWindow"); }
void CloseRunWindow(short save) { Note("CloseRunWindow(" + Num(save) + ")"); }
SInt16 ExternRunExp(EntryRef*, short mode) {
  Note("ExternRunExp(" + Num(mode) + ")");
  return externRunResult;
}
void Open_BannerWindow() { Note("Open_BannerWindow"); }
void SetConsoleBuildingMode(short run) { Note("SetConsoleBuildingMode(" + Num(run) + ")"); }
void RealBannerUpdate() { Note("RealBannerUpdate"); }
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

namespace shell_test {

std::vector<std::string>& LaterCalls() {
  static std::vector<std::string> calls;
  return calls;
}
void SetExternRunResult(SInt16 result) { externRunResult = result; }
void SetCheckForSaveCurrentResult(short result) { checkForSaveResult = result; }

}  // namespace shell_test
