// The editor's side of the engine's requests; no script window exists yet.
#include "editor/ScriptEditorHooks.h"

WindowPtr scriptWind = nullptr;
void (*SetUpSEProbe)() = nullptr;

void SetUpSE() {
  if (SetUpSEProbe) SetUpSEProbe();
}

void SECorrectEntry(EntryType*) {}
