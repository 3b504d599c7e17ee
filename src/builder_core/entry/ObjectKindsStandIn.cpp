// Stand-in until the object kinds land: the icon of an object from its
// recorded builder type (no named icons: events and stimuli give 0), and the
// plural of a type name.
#include "builder_core/entry/ObjectKinds.h"

#include <cstdio>
#include <cstring>

#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/services/ShellServices.h"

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
  char type[256];
  if (!ref || !RecordedType(ref, type)) {
    EntryRef* exp = GetCurExpEntry(0);
    return ref && exp && ReferenceSameEntry(ref, exp) ? 129 : 179;
  }
  if (Is(type, _str_EXPERIMENT)) return 129;
  if (Is(type, _str_GROUP)) return 180;
  if (Is(type, _str_BLOCK)) return LocateAttrib(ref, BuilderString(_str_BLOCKS)) ? 185 : 181;
  if (Is(type, _str_TRIAL_TYPE)) return LocateAttrib(ref, "FactorTable") ? 188 : 182;
  if (Is(type, _str_FACTOR)) return 183;
  if (Is(type, _str_LEVEL)) return 184;
  if (Is(type, _str_EVENT) || Is(type, _str_STIMULUS)) return 0;
  return 179;
}

void GetPluralType(char* plural, char* type) {
  if (stricmp_2(type, BuilderString(_str_STIMULUS)) == 0)
    std::strcpy(plural, BuilderString(_str_STIMULI));
  else
    std::sprintf(plural, "%ss", type);
}
