// Stand-in until the related attributes land: GetHierarchyBase follows
// owners and redirection entries up to the top.
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_core/values/RelatedAttribs.h"
#include "script/values/AttribLocation.h"

EntryRef* GetHierarchyBase(EntryRef* ref_in) {
  EntryRef* at = ref_in;
  for (int guard = 0; at && guard < 256; guard++) {
    if (EntryRef* object = IsRedirectionEntry(at, nullptr, nullptr)) {
      at = object;
      continue;
    }
    EntryRef* owner = GetOwnerForReference(at);
    if (!owner) break;
    at = owner;
  }
  return at;
}
