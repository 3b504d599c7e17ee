// The trial types' connect procedure: events go under the trial type's
// events, factors are added to it; the trial-type window's own work adds
// the factor-table templates' tables.
#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_factors/factorlist/FactorList.h"
#include "builder_layout/trial/TrialObjects.h"
#include "foundations/lists/StringUtils.h"

short ConnectToTrial(EntryRef* owner, EntryRef* object, char* type) {
  if (!type) return -1;
  if (stricmp_2(type, BuilderString(_str_EVENT)) == 0) {
    std::string events = BuilderString(_str_EVENTS);
    return StandardConnectObject(owner, object, events.data());
  }
  if (stricmp_2(type, BuilderString(_str_FACTOR)) == 0) return AddFactorToObject(owner, object);
  return -1;
}
