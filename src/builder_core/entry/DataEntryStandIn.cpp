// Stand-in until the builder data entry's lists land: the valid references
// of a list attribute, read with the script engine's own pruning reader.
#include "builder_core/entry/DataEntry.h"

#include "script/values/TokenRead.h"

TokenValue* GetBuilderRefsWithVersions(EntryRef* ref, short* count, VersionMarker** vm) {
  *count = 0;
  return ref ? GetValidRefsWithVersions(ref, count, vm) : nullptr;
}
