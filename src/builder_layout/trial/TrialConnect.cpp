// The trial types' connect procedure: events go under the trial type's
// events; a factor goes to a table template through its set dialog and to
// a plain trial type's factor list.
#include <string>

#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_layout/trial/TrialObjects.h"
#include "foundations/lists/StringUtils.h"

short ConnectToTrial(EntryRef* owner, EntryRef* object, char* type) {
  if (!type) return -1;
  if (stricmp_2(type, BuilderString(_str_EVENT)) == 0) {
    std::string events = BuilderString(_str_EVENTS);
    return StandardConnectObject(owner, object, events.data());
  }
  if (stricmp_2(type, BuilderString(_str_FACTOR)) == 0)
    return IsGridTrialType(owner) ? builderWindowHooks.ConnectFactorToTable(owner, object)
                                  : builderWindowHooks.AddFactorToObject(owner, object);
  return -1;
}
