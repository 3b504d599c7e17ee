// Stand-in until the builder data entry's lists land: the attribute of the
// data entry named by `name`, both created when missing.
#include "builder_core/entry/DataEntry.h"

#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"

EntryRef* LocateDataEntry(const char* name) {
  if (!name) return nullptr;
  std::string data = BuilderString(_str_BUILDER_DATA);
  if (data.empty()) return nullptr;
  EntryRef* entry = LocateEntry(data.data());
  if (!entry) entry = AllocNewEntry(data.data(), 1);
  return entry ? LocateOrCreateAttrib(entry, name) : nullptr;
}
