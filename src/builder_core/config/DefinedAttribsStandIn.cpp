// Stand-in until the user attribute lists' work lands: appending one
// definition to a list.
#include <string>

#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/DataEntry.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"

void AddObjAttributeType(EntryRef* ref, const char* attribListName, const char* name, const char* type,
                         const char* tattrib) {
  EntryRef* list = LocateOrCreateDataAttrib(ref, attribListName);
  if (!list) return;
  SInt16 n = CountTokens(list);
  if (n > 0) {
    const char* last = GetATokWithInfoAndVersions(list, n - 1, nullptr, nullptr);
    if (!last || last[0] != ';') AddATok(list, -1, 0, const_cast<char*>(";"));
  }
  for (const char* text : {name, type, tattrib}) {
    std::string copy = text ? text : "";
    AddATok(list, -1, 0, copy.data());
  }
}
