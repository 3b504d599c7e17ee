// Stand-in until the builder core's data entry work lands: a reference is
// a data attribute when its outermost entry is the builder data entry;
// list references are read with the script engine's valid-reference read.
#include <strings.h>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "script/values/TokenRead.h"

short IsDataAttrib(EntryRef* ref) {
  if (!ref || !ValidRef(ref)) return 0;
  EntryRef* top = TopReference(ref);
  char name[kEntryNameBufferSize];
  if (!top || !GetEntryName(name, top)) return 0;
  return strcasecmp(name, BuilderString(_str_BUILDER_DATA)) == 0 ? 1 : 0;
}

TokenValue* GetBuilderRefsWithVersions(EntryRef* ref, short* count, VersionMarker** vm) {
  *count = 0;
  if (!ref) return nullptr;
  return GetValidRefsWithVersions(ref, count, vm);
}
