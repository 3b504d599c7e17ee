// Committing a typed experiment name.
#include "builder_layout/structure/ExperimentWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_layout/structure/StructureObjects.h"
#include "shell/menus/WindowsMenu.h"
#include "shell/services/ShellServices.h"
#include "toolkit/dialogs/DialogItems.h"

void ChangeExperimentName(DialogPtr dial, short which, EntryRef*, EntryRef*) {
  EntryRef* experiment = GetCurExpEntry(0);
  if (!experiment || !dial) return;
  Str255 p;
  GetDItemText(dial, which, p);
  std::string typed(reinterpret_cast<const char*>(p + 1), p[0]);
  std::string name = tree::NameOf(experiment);
  if (typed == name) return;
  char oldName[256], newName[256];
  std::snprintf(oldName, sizeof oldName, "%s", name.c_str());
  std::snprintf(newName, sizeof newName, "%s", typed.c_str());
  RenameExperiment(experiment, oldName, newName);
  // A refused or shortened name must not show: the title follows the
  // experiment's name as it now is.
  experiment = GetCurExpEntry(0);
  const std::string actual = experiment ? tree::NameOf(experiment) : name;
  char title[512];
  std::snprintf(title, sizeof title, "%s: %s", BuilderString(_str_EXPERIMENT), actual.c_str());
  Str255 t;
  t[0] = static_cast<unsigned char>(std::min<size_t>(std::strlen(title), 255));
  std::memcpy(t + 1, title, t[0]);
  SetWTitle(dial, t);
  ChangeWindowMenuName(dial);
}
