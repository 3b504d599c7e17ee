// Stand-in until the builder core's data entry lands: the data entry's own
// lists, one data token, and the valid references of a list.
#include "builder_core/entry/DataEntry.h"

#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

EntryRef* LocateDataEntry(char* name) {
  std::string data = BuilderString(_str_BUILDER_DATA);
  EntryRef* entry = LocateEntry(data.data());
  if (!entry) entry = AllocNewEntry(data.data(), 1);
  return entry ? LocateOrCreateAttrib(entry, name) : nullptr;
}

char* GetDataAttribTokWithVersions(EntryRef* ref, char* name, short which, VersionMarker** vm) {
  EntryRef* mirror = GetDataEntry(ref);
  if (!mirror) return nullptr;
  EntryRef* attrib = LocateAttrib(mirror, name);
  if (!attrib) {
    if (vm) *vm = AppendOneVersion(*vm, mirror);
    return nullptr;
  }
  return GetATokWithInfoAndVersions(attrib, which, nullptr, vm);
}

TokenValue* GetBuilderRefsWithVersions(EntryRef* ref, short* count, VersionMarker** vm) {
  return GetValidRefsWithVersions(ref, count, vm);
}
