// Stand-in until the builder core's object kinds land: the icon from the
// object's recorded builder type with the fixed icon numbers, and the
// list-factor and table-template tests read from the object's attributes.
#include <strings.h>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/ObjectWindowFrame.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

namespace {
bool Is(const char* type, short slot) { return type && strcasecmp(type, BuilderString(slot)) == 0; }
}  // namespace

short IsListFactor(EntryRef* ref) {
  EntryRef* flag = LocateAttrib(ref, "IsList");
  if (!flag || CountTokens(flag) < 1) return 0;
  return FlagTokenSet(GetATokWithInfoAndVersions(flag, 0, nullptr, nullptr)) ? 1 : 0;
}

short GetListFactorType(EntryRef* ref) {
  if (!IsListFactor(ref)) return 183;
  if (LocateAttrib(ref, "ListFile")) return 194;
  if (LocateAttrib(ref, "List")) return 195;
  return 187;
}

short IsGridTrialType(EntryRef* ref) { return LocateAttrib(ref, "FactorTable") ? 1 : 0; }

SInt32 GetIconNumber(EntryRef* ref, VersionMarker**) {
  short icon = 179;
  EntryRef* typeAttr = LocateDataAttrib(ref, BuilderString(_str_OBJECT_TYPE));
  const char* type =
      typeAttr && CountTokens(typeAttr) > 0 ? GetATokWithInfoAndVersions(typeAttr, 0, nullptr, nullptr) : nullptr;
  if (Is(type, _str_GROUP)) icon = 180;
  else if (Is(type, _str_BLOCK)) icon = LocateAttrib(ref, BuilderString(_str_BLOCKS)) ? 185 : 181;
  else if (Is(type, _str_FACTOR)) icon = GetListFactorType(ref);
  else if (Is(type, _str_LEVEL)) icon = 184;
  else if (Is(type, _str_TRIAL_TYPE)) icon = IsGridTrialType(ref) ? 188 : 182;
  else if (Is(type, _str_EXPERIMENT)) icon = 129;
  return (static_cast<SInt32>(ApplicationResource) << 16) | icon;
}
