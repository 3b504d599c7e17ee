// Object hierarchies (minimal form, see the header).
#include "builder_core/hierarchy/Hierarchy.h"

#include "script/values/AttribLocation.h"

EntryRef* LocateHierAttrib(EntryRef* ref, const char* attrName, HierRec*, short flags, short* out_flags,
                           VersionMarker**) {
  if (out_flags) *out_flags = 0;
  if (!ref || !attrName) return nullptr;
  return (flags & HIER_WRITE) ? LocateOrCreateAttrib(ref, attrName) : LocateAttrib(ref, attrName);
}

EntryRef* IsRedirectionEntry(EntryRef*, char*, HierRec** hrec) {
  if (hrec) *hrec = nullptr;
  return nullptr;
}
