// User attribute definitions (minimal form, see the header).
#include "builder_core/config/DefinedAttribs.h"

AttribItemDef* ReadDefinedAttribsList(EntryRef*, const char*, short* count, VersionMarker**) {
  if (count) *count = 0;
  return nullptr;
}
