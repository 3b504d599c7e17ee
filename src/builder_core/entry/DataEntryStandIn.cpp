// Stand-in until the builder data entry's work lands: the data entry's own
// lists and the name-list primitives, matching names whole (no ">>"
// prefixes) and ignoring case.
#include <string>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

EntryRef* DataEntryItself() {
  std::string name = BuilderString(_str_BUILDER_DATA);
  EntryRef* data = LocateEntry(name.data());
  return data ? data : AllocNewEntry(name.data(), 1);
}

// The name a token of a list stands for: the extended name of the item
// it references, else its text.
std::string TokenName(const TokenValue& t) {
  if (t.flags == reference_tok_info) return t.result.ref ? BuildExtendedName(t.result.ref) : "";
  return t.result.string ? t.result.string : "";
}

}  // namespace

EntryRef* LocateDataEntry(char* name) {
  EntryRef* data = DataEntryItself();
  return data && name ? LocateOrCreateAttrib(data, name) : nullptr;
}

short IsDataAttrib(EntryRef* ref) {
  if (!ref || !ValidRef(ref)) return 0;
  EntryRef* top = TopReference(ref);
  char name[kEntryNameBufferSize];
  if (!top || !GetEntryName(name, top)) return 0;
  return stricmp_2(name, BuilderString(_str_BUILDER_DATA)) == 0 ? 1 : 0;
}

void DeleteDataEntry(char* name) {
  if (EntryRef* data = DataEntryItself(); data && name) KillAttribType(data, name);
}

TokenValue* GetBuilderRefsWithVersions(EntryRef* ref, short* count, VersionMarker** vm) {
  *count = 0;
  return ref ? GetValidRefsWithVersions(ref, count, vm) : nullptr;
}

void MatchAndChange(EntryRef* list, char* oldName, char* newName) {
  if (!list || !oldName) return;
  short count = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(list, &count, nullptr);
  FreeToks(refs, count);
  SInt16 n = 0;
  TokenValue* toks = GetToksAndRefsWithVersions(list, &n, nullptr);
  std::string weights = BuilderString(_str_WEIGHTS);
  for (SInt16 i = 0; toks && i < n; i++) {
    if (stricmp_2(TokenName(toks[i]).c_str(), oldName) != 0) continue;
    if (!newName) {
      KillATok(list, i, 1);
      if (EntryRef* w = LocateAttrib(list, weights.c_str()); w && i < CountTokens(w)) KillATok(w, i, 1);
      break;
    }
    SetATok(list, i, newName);
  }
  FreeToks(toks, n);
}

void MatchAndChangeInEntries(EntryRef* list, char* attribName, char* oldName, char* newName, short data) {
  short count = 0;
  TokenValue* refs = GetBuilderRefsWithVersions(list, &count, nullptr);
  for (short i = 0; i < count; i++) {
    EntryRef* entry = refs[i].result.ref;
    EntryRef* attr = data ? LocateDataAttrib(entry, attribName) : LocateAttrib(entry, attribName);
    MatchAndChange(attr, oldName, newName);
  }
  FreeToks(refs, count);
}
