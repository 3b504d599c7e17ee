// Stand-in until the builder core's linking lands: taking an object off the
// desk.
#include "builder_core/tree/ObjectLinks.h"

#include "builder_core/entry/DataEntry.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"

void RemoveFromDesk(EntryRef* ref) {
  char desk[] = "Desk";
  if (EntryRef* list = LocateDataEntry(desk)) {
    const SInt16 at = IsInListOfRefsWithVersions(list, ref, nullptr);
    if (at > 0) KillATok(list, static_cast<SInt16>(at - 1), 0);
  }
  if (EntryRef* flag = LocateOrCreateDataAttrib(ref, "OnDesk"))
    SetOrAddATok(flag, 0, const_cast<char*>(GlobalString(sc_FALSE_WORD)));
}
