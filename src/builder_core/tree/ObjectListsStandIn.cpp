// Stand-in until the object lists land: `GetObjectList` gathers downward
// only, through the forward link attributes, the objects whose recorded
// builder type is `object` (`ref` alone when it is of that type); an entry
// already on the path is passed over.
#include "builder_core/tree/ObjectLists.h"

#include <vector>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/tree/LinkCheck.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

bool Contains(const std::vector<EntryRef*>& list, EntryRef* ref) {
  for (EntryRef* r : list)
    if (ReferenceSameEntry(r, ref)) return true;
  return false;
}

void Gather(EntryRef* ref, const char* object, std::vector<EntryRef*>* path, std::vector<EntryRef*>* out) {
  if (Contains(*path, ref)) return;
  char* type = nullptr;
  GetCheckLevel(ref, &type);
  if (type && stricmp_2(type, object) == 0) {
    if (!Contains(*out, ref)) out->push_back(ref);
    return;
  }
  path->push_back(ref);
  const short links[] = {_str_GROUPS,  _str_BLOCKS,  _str_TRIAL_TYPES, _str_EVENTS,
                         _str_STIMULI, _str_FACTORS, _str_LEVELS};
  for (short slot : links) {
    EntryRef* attr = LocateAttrib(ref, BuilderString(slot));
    if (!attr) continue;
    short n = 0;
    TokenValue* items = GetBuilderRefsWithVersions(attr, &n, nullptr);
    for (short i = 0; items && i < n; i++)
      if (items[i].result.ref) Gather(items[i].result.ref, object, path, out);
    FreeToks(items, n);
  }
  path->pop_back();
}

}  // namespace

EntryRef** GetObjectList(char*, char* object, EntryRef* ref, short* count, short) {
  *count = 0;
  if (!ref || !object) return nullptr;
  std::vector<EntryRef*> path, out;
  Gather(ref, object, &path, &out);
  if (out.empty()) return nullptr;
  auto** list = reinterpret_cast<EntryRef**>(Malloc(static_cast<SInt32>(out.size() * sizeof(EntryRef*))));
  if (!list) return nullptr;
  for (size_t i = 0; i < out.size(); i++) {
    list[i] = out[i];
    UntrashRef(list[i]);
  }
  *count = static_cast<short>(out.size());
  return list;
}

void FreeObjectList(EntryRef** refs, short count) {
  if (!refs) return;
  for (short i = 0; i < count; i++) TrashRef(refs[i]);
  Free(refs);
}
