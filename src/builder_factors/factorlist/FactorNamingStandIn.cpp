// Stand-in until the factor-list area's naming lands: the name commit
// renames the entry itself (no references are followed) and refuses a
// name the builder refuses; making a list factor writes "IsList" true.
#include "builder_factors/factorlist/FactorNaming.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "builder_core/entry/ObjectCreation.h"
#include "builder_core/entry/ObjectNames.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/TreeSupport.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "script/values/AttribLocation.h"
#include "toolkit/dialogs/DialogItems.h"

short GeneralChangeFactorName(DialogPtr dialog, char* buffer, char* oldName, short item, EntryRef* ref) {
  Str255 p;
  GetDItemText(dialog, item, p);
  std::memcpy(buffer, p + 1, p[0]);
  buffer[p[0]] = 0;
  if (std::strcmp(buffer, oldName) == 0) return 0;
  if (stricmp_2(buffer, oldName) != 0 && !OKNewName(buffer)) {
    char message[512];
    std::snprintf(message, sizeof message, BuilderString(_msg_BAD_NAME), buffer, BuilderString(_str_LIST));
    MsgPrint(BuilderString(_SB_ERROR), 0, message, 18, nullptr);
    return 0;
  }
  ChangeObjectName(ref, BuilderString(_str_FACTOR), oldName, buffer);
  std::snprintf(oldName, 256, "%s", tree::NameOf(ref).c_str());
  return 1;
}

void InitListFactor(EntryRef* ref) {
  if (EntryRef* isList = LocateOrCreateAttrib(ref, "IsList")) tree::SetFlag(isList, true);
}
