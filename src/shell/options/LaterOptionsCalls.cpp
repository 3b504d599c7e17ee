// Recorded stand-ins of the calls the options dialogs make (see the header).
#include "shell/options/LaterOptionsCalls.h"

namespace {
void Note(const char* call) { options_test::LaterOptionsCalls().push_back(call); }
}  // namespace

void ExternReadLayout() { Note("ExternReadLayout"); }
void TogglePaletteState() { Note("TogglePaletteState"); }

namespace options_test {
std::vector<std::string>& LaterOptionsCalls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace options_test
