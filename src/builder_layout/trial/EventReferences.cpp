// Rewriting the onsets that name a renamed event, in every event reached
// from the start object through its sub-object lists.
#include "builder_layout/trial/EventReferences.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/SBxStrings.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

constexpr int kMaxDepth = 64;
const char* OnsetName() { return BuilderString(_str_START_REF); }

// "N after start of NAME" / "N after end of NAME" with NAME == oldName
// becomes the same with newName.
void RewriteOnset(EntryRef* event, const char* oldName, const char* newName) {
  EntryRef* onset = LocateAttrib(event, OnsetName());
  if (!onset || CountTokens(onset) < 1) return;
  const char* text = GetATokWithInfoAndVersions(onset, 0, nullptr, nullptr);
  if (!text) return;
  std::string value = text;
  for (const char* anchor : {" after start of ", " after end of "}) {
    const size_t at = value.find(anchor);
    if (at == std::string::npos) continue;
    const size_t ref = at + std::strlen(anchor);
    if (strcasecmp(value.c_str() + ref, oldName) != 0) return;
    std::string rewritten = value.substr(0, ref) + newName;
    SetOrAddATok(onset, 0, rewritten.data());
    return;
  }
}

void Walk(EntryRef* ref, const char* oldName, const char* newName, int depth, std::vector<EntryType*>* seen) {
  if (!ref || depth > kMaxDepth || !ValidRef(ref)) return;
  for (EntryType* e : *seen)
    if (e == ref->entry) return;
  seen->push_back(ref->entry);
  RewriteOnset(ref, oldName, newName);
  for (short slot : {_str_GROUPS, _str_BLOCKS, _str_TRIAL_TYPES, _str_EVENTS}) {
    EntryRef* list = LocateAttrib(ref, BuilderString(slot));
    if (!list) continue;
    SInt16 count = 0;
    TokenValue* refs = GetRefsWithVersions(list, &count, nullptr);
    for (SInt16 i = 0; refs && i < count; ++i) Walk(refs[i].result.ref, oldName, newName, depth + 1, seen);
    if (refs) FreeToks(refs, count);
  }
}

}  // namespace

void UpdateEventnameReferences(EntryRef* startRef, const char* oldName, const char* newName) {
  if (!oldName || !newName) return;
  std::vector<EntryType*> seen;
  Walk(startRef, oldName, newName, 0, &seen);
}
