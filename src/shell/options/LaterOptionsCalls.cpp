// Recorded stand-ins of the calls the options dialogs make (see the header).
#include "shell/options/LaterOptionsCalls.h"

namespace {
short reallyWant = 1;
void Note(const char* call) { options_test::LaterOptionsCalls().push_back(call); }
}  // namespace

short ReallyWantToChange() {
  Note("ReallyWantToChange");
  return reallyWant;
}
void CheckOnCurrentScriptWindow() { Note("CheckOnCurrentScriptWindow"); }
void EditorCorrectWraparounds() { Note("EditorCorrectWraparounds"); }
void ExternReadLayout() { Note("ExternReadLayout"); }
void TogglePaletteState() { Note("TogglePaletteState"); }

namespace options_test {
std::vector<std::string>& LaterOptionsCalls() {
  static std::vector<std::string> calls;
  return calls;
}
void SetReallyWantToChange(short answer) { reallyWant = answer; }
}  // namespace options_test
