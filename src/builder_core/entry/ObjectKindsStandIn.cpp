// Stand-in until the object kinds' work lands: plurals, type-list names,
// the list-factor and table-template tests, and the icon IDs of the kinds
// the link code tells apart (table template 188, trial type 182, factor
// 183, unrecognised 179), without the resource file in the high half.
#include <cstdio>
#include <string>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

void GetPluralType(char* plural, char* type) {
  if (stricmp_2(type, BuilderString(_str_STIMULUS)) == 0)
    std::snprintf(plural, 256, "%s", BuilderString(_str_STIMULI));
  else
    std::snprintf(plural, 256, "%ss", type);
}

void CreateListName(char* listName, char* type) {
  char plural[256];
  GetPluralType(plural, type);
  std::snprintf(listName, 256, BuilderString(_tem_IN_SCRIPT), plural);
}

short IsListFactor(EntryRef* ref) {
  EntryRef* isList = ref ? LocateAttrib(ref, "IsList") : nullptr;
  const char* tok = isList ? GetATokWithInfoAndVersions(isList, 0, nullptr, nullptr) : nullptr;
  return tok && stricmp_2(tok, GlobalString(sc_FALSE_WORD)) != 0 && std::string(tok) != "0";
}

short IsGridTrialType(EntryRef* ref) { return ref && LocateAttrib(ref, "FactorTable") ? 1 : 0; }

SInt32 GetIconNumber(EntryRef* ref, VersionMarker**) {
  EntryRef* typeAttr = LocateDataAttrib(ref, BuilderString(_str_OBJECT_TYPE));
  const char* tok = typeAttr ? GetATokWithInfoAndVersions(typeAttr, 0, nullptr, nullptr) : nullptr;
  std::string type = tok ? tok : "";
  if (stricmp_2(type.c_str(), BuilderString(_str_TRIAL_TYPE)) == 0) return IsGridTrialType(ref) ? 188 : 182;
  if (stricmp_2(type.c_str(), BuilderString(_str_FACTOR)) == 0) return 183;
  return 179;
}
