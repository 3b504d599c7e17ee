// Stand-in until the object kinds' work lands: plurals, type-list names,
// the list-factor and table-template tests, and the icon of an object from
// its recorded builder type (no named icons: events and stimuli give 0).
#include <cstdio>
#include <string>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/StringConstants.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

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

short GetListFactorType(EntryRef* ref) {
  if (!IsListFactor(ref)) return 183;
  if (LocateAttrib(ref, "ListFile")) return 194;
  if (LocateAttrib(ref, BuilderString(_str_LIST))) return 195;
  return 187;
}

short IsGridTrialType(EntryRef* ref) { return ref && LocateAttrib(ref, "FactorTable") ? 1 : 0; }

namespace {

// The builder type recorded in the data entry, read without creating any
// mirror.
bool RecordedType(EntryRef* ref, char* type) {
  type[0] = 0;
  char name[256];
  if (!GetEntryName(name, ref) || !name[0]) return false;
  char data[300];
  std::snprintf(data, sizeof data, "%s", BuilderString(_str_BUILDER_DATA));
  EntryRef* entry = LocateEntry(data);
  EntryRef* mirror = entry ? LocateAttrib(entry, name) : nullptr;
  EntryRef* attr = mirror ? LocateAttrib(mirror, BuilderString(_str_OBJECT_TYPE)) : nullptr;
  const char* tok = attr ? GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr) : nullptr;
  if (!tok) return false;
  std::snprintf(type, 256, "%s", tok);
  return true;
}

bool Is(const char* type, short slot) { return stricmp_2(type, BuilderString(slot)) == 0; }

}  // namespace

SInt32 GetIconNumber(EntryRef* ref, VersionMarker**) {
  const SInt32 app = static_cast<SInt32>(ApplicationResource) << 16;
  char type[256];
  if (!ref || !RecordedType(ref, type)) {
    EntryRef* exp = GetCurExpEntry(0);
    return app | (ref && exp && ReferenceSameEntry(ref, exp) ? 129 : 179);
  }
  if (Is(type, _str_EXPERIMENT)) return app | 129;
  if (Is(type, _str_GROUP)) return app | 180;
  if (Is(type, _str_BLOCK)) return app | (LocateAttrib(ref, BuilderString(_str_BLOCKS)) ? 185 : 181);
  if (Is(type, _str_TRIAL_TYPE)) return app | (IsGridTrialType(ref) ? 188 : 182);
  if (Is(type, _str_FACTOR)) return app | GetListFactorType(ref);
  if (Is(type, _str_LEVEL)) return app | 184;
  if (Is(type, _str_EVENT) || Is(type, _str_STIMULUS)) return 0;
  return app | 179;
}

SInt32 GetNamedIconID(const char* name) {
  const SInt32 id = GetExtendedID('ics#', name);
  if (id) return id;
  return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(ApplicationResource)) << 16) | 179u);
}
