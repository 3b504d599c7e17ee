// The live script window's side (minimal form, see the header).
#include "editor/live/ScriptEditorHooks.h"

#include <string>

#include "editor/commands/EditorCommands.h"

WindowPtr scriptWind = nullptr;
void (*SetUpSEProbe)() = nullptr;

void SetUpSE() {
  if (SetUpSEProbe) SetUpSEProbe();
}

void SECorrectEntry(EntryType*) {}

short LoadInCurScript(WindowPtr) {
  editor_test::EditorCommandCalls().push_back("LoadInCurScript");
  return 0;
}

void SETextChanged(WindowPtr, int32_t beforeLine, int32_t oldEndLine, int32_t newEndLine) {
  editor_test::EditorCommandCalls().push_back("SETextChanged(" + std::to_string(beforeLine) + "," +
                                              std::to_string(oldEndLine) + "," + std::to_string(newEndLine) + ")");
}

void ResetSE() { editor_test::EditorCommandCalls().push_back("ResetSE"); }
