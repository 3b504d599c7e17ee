// Stand-in until the table redirection's work lands: removes `ref`'s
// sub-attribute from the table's "CrossingValues" when both exist.
#include "builder_core/hierarchy/TableRedirection.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

void HierDismissSubref(EntryRef* owner, EntryRef* ref) {
  EntryRef* values = owner ? LocateAttrib(owner, "CrossingValues") : nullptr;
  char name[kEntryNameBufferSize];
  if (values && ref && GetEntryName(name, ref)) KillAttribType(values, name);
}
