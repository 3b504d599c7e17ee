// Stand-in until the object tree's linking and trash land: an object is
// still here while its reference is valid and its trash flag is unset.
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/ObjectLinks.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "script/values/TokenRead.h"

short ObjectStillHere(EntryRef* obj) {
  if (!obj || !ValidRef(obj)) return 0;
  if (IsDataAttrib(obj)) return 1;  // the builder's own lists have no trash mark
  EntryRef* trash = LocateDataAttrib(obj, BuilderString(_str_IN_TRASH));
  if (trash && CountTokens(trash) > 0 && FlagTokenSet(GetATokWithInfoAndVersions(trash, 0, nullptr, nullptr)))
    return 0;
  return 1;
}
