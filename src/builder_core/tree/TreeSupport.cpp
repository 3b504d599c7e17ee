// Shared readers and writers of the object-tree code.
#include "builder_core/tree/TreeSupport.h"

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace tree {

// A null reference and a name that can't be read both give "".
std::string NameOf(EntryRef* ref) {
  char name[kEntryNameBufferSize];
  return ref && GetEntryName(name, ref) ? name : "";
}

// Copies the token, so callers hold text of their own.
std::string FirstToken(EntryRef* attr) {
  const char* tok = attr ? GetATokWithInfoAndVersions(attr, 0, nullptr, nullptr) : nullptr;
  return tok ? tok : "";
}

std::string BuilderType(EntryRef* ref) { return FirstToken(ExistingDataAttrib(ref, BuilderString(_str_OBJECT_TYPE))); }

bool IsWord(const std::string& text, short slot) { return stricmp_2(text.c_str(), BuilderString(slot)) == 0; }

// The references are handed out without a share being taken; a caller that keeps them must take
// its own, as `ToObjectList` does.
std::vector<EntryRef*> ListRefs(EntryRef* attr) {
  std::vector<EntryRef*> out;
  if (!attr) return out;
  short n = 0;
  TokenValue* toks = GetBuilderRefsWithVersions(attr, &n, nullptr);
  // Tokens that aren't references, or refer to nothing, are passed over, so the result can be
  // shorter than the list.
  for (short i = 0; toks && i < n; i++)
    if (toks[i].flags == reference_tok_info && toks[i].result.ref) out.push_back(toks[i].result.ref);
  FreeToks(toks, n);
  return out;
}

std::vector<EntryRef*> LinkRefs(EntryRef* ref, const char* name) {
  return ref && name ? ListRefs(LocateAttrib(ref, name)) : std::vector<EntryRef*>{};
}

// An empty attribute, the false word in any case and "0" are unset; any other first token counts
// as set.
bool FlagSet(EntryRef* attr) {
  if (!attr || CountTokens(attr) == 0) return false;
  std::string tok = FirstToken(attr);
  return stricmp_2(tok.c_str(), GlobalString(sc_FALSE_WORD)) != 0 && tok != "0";
}

// Looks up the path data>>extended name>>attrib. An invalid `ref` gives null before a name is
// built from it.
EntryRef* ExistingDataAttrib(EntryRef* ref, const char* attrib) {
  if (!ref || !ValidRef(ref)) return nullptr;
  std::string path = std::string(BuilderString(_str_BUILDER_DATA)) + ">>" + BuildExtendedName(ref) + ">>" + attrib;
  return LocateEntry(path.data());
}

EntryRef* ExistingDataList(const char* name) {
  std::string path = std::string(BuilderString(_str_BUILDER_DATA)) + ">>" + name;
  return LocateEntry(path.data());
}

// Works on a copy because `AddATok` takes a writable buffer.
void AppendToken(EntryRef* attr, const std::string& text) {
  std::string copy = text;
  AddATok(attr, -1, 0, copy.data());
}

// Null is ignored, so callers can pass the result of a lookup directly.
void SetFlag(EntryRef* attr, bool on) {
  if (!attr) return;
  std::string word = GlobalString(on ? sc_TRUE_WORD : sc_FALSE_WORD);
  SetOrAddATok(attr, 0, word.data());
}

bool ListHolds(EntryRef* attr, EntryRef* item) {
  if (!attr || !item) return false;
  // The test cleans the list as a builder read does, in the same step.
  JoinCurrentStep repair;
  // The position counts from 1, so 0 means not found.
  return IsInListOfRefsWithVersions(attr, item, nullptr) != 0;
}

// The name is derived from the type text, so `type` should not be empty.
EntryRef* TypeList(const std::string& type) {
  char listName[256];
  std::string copy = type;
  CreateListName(listName, copy.data());
  return LocateDataEntry(listName);
}

}  // namespace tree
