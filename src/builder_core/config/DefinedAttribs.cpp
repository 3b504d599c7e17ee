// User attribute lists: reading, editing, copy and paste.
#include "builder_core/config/DefinedAttribs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/SBxStrings.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "platform/clipboard/Scrap.h"
#include "platform/memory/Memory.h"
#include "script/edit/EditInterface.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

namespace {

using Texts = std::vector<std::string>;

// Reads and edits lists of attribute definitions, each kept as a run of tokens: a name, an
// optional type and an optional type attribute, with ";" between definitions.
// ReadDefinedAttribsList turns the tokens into an array, resolving each definition against the
// type tables through FillInAttribDef. Renaming, deleting and reordering change a copy of the
// token texts and hand the old and new texts to Rewrite, which replaces just the tail that
// differs. Copy and paste carry one definition through the clipboard as three NUL-ended texts.
bool IsSeparator(const std::string& t) { return t == ";"; }

// A null `listName` means `ref` is the list itself. A missing list is made when `create` is set;
// otherwise the result is null.
EntryRef* ListOf(EntryRef* ref, const char* listName, bool create) {
  if (!ref) return nullptr;
  if (!listName) return ref;
  return create ? LocateOrCreateDataAttrib(ref, listName) : LocateDataAttrib(ref, listName);
}

Texts TokensOf(EntryRef* list, VersionMarker** vm = nullptr) {
  Texts out;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(list, &n, vm);
  for (SInt16 i = 0; toks && i < n; i++) out.emplace_back(toks[i].result.string ? toks[i].result.string : "");
  if (toks) FreeToks(toks, n);
  return out;
}

void Append(EntryRef* list, const std::string& text) {
  std::string copy = text;
  AddATok(list, -1, 0, copy.data());
}

// Makes the list's tokens `want`, keeping the ones that already agree.
void Rewrite(EntryRef* list, const Texts& have, const Texts& want) {
  // `have` must be the list's present tokens, since the number that agree is used as a position in
  // it. From A ; B to A ; C two agree, so B goes and C is appended.
  size_t same = 0;
  while (same < have.size() && same < want.size() && have[same] == want[same]) same++;
  if (same < have.size()) KillAllToksAfter(list, static_cast<SInt16>(same), 0);
  for (size_t i = same; i < want.size(); i++) Append(list, want[i]);
}

// Definition k by counting separators: its tokens and, when there is one,
// the separator after it.
struct Unit {
  Texts tokens;
  // Kept so that Join adds no separator after a last definition that had none.
  bool separated = false;
};

// A ; B gives two units, the first one separated, while A ; gives one. A list that is just a
// separator keeps one empty unit, so Join can give it back.
std::vector<Unit> Units(const Texts& toks) {
  std::vector<Unit> units(1);
  for (const std::string& t : toks) {
    if (IsSeparator(t)) {
      units.back().separated = true;
      units.emplace_back();
    } else {
      units.back().tokens.push_back(t);
    }
  }
  // The empty place after a final separator is no definition.
  if (units.size() > 1 && units.back().tokens.empty()) units.pop_back();
  if (units.size() == 1 && units[0].tokens.empty() && !units[0].separated) units.clear();
  return units;
}

Texts Join(const std::vector<Unit>& units) {
  Texts out;
  for (const Unit& u : units) {
    out.insert(out.end(), u.tokens.begin(), u.tokens.end());
    if (u.separated) out.push_back(";");
  }
  return out;
}

short Multiplicity(const char* name, const char* type, const char* tattrib) {
  AttribItemDef def{};
  FillInAttribDef(&def, name, type, tattrib);
  return def.desc && def.desc->multiple ? -1 : 1;
}

// One '!att' text from `at`; false when it has no NUL inside the flavor.
bool FlavorText(const std::vector<UInt8>& bytes, size_t* at, std::string* out) {
  out->clear();
  if (*at >= bytes.size()) return true;  // missing: empty
  const auto* start = bytes.data() + *at;
  const void* nul = std::memchr(start, 0, bytes.size() - *at);
  if (!nul) return false;
  const size_t len = static_cast<size_t>(static_cast<const UInt8*>(nul) - start);
  // The text is cut to 255 characters, but `at` moves on by the full length, so the next text is
  // read from its true start.
  out->assign(reinterpret_cast<const char*>(start), len < 255 ? len : 255);
  *at += len + 1;
  return true;
}

}  // namespace

short TypeAttribToIndex(short type, const char* aname, TypeAttribDesc** desc, TypeDesc* types) {
  if (desc) *desc = nullptr;
  if (!aname) aname = BuilderString(_str_DEFAULT_ATTRIB);
  if (!types || type < 0) return -1;
  TypeDesc& t = types[type];
  for (short i = 0; i < t.attribCount; i++) {
    if (stricmp_2(t.attribs[i].cprompt, aname) == 0) {
      if (desc) *desc = &t.attribs[i];
      return i;
    }
  }
  return -1;
}

// Looks for the type in the named sets, then in sbOdevs, then in sbActions; the first match wins,
// and an unknown type falls back to the first entry of sbOdevs. Returns the index of the type
// attribute, or -1 with a null `desc` when it is not found. `types` and `desc` point into those
// shared tables.
short FillInAttribDef(AttribItemDef* adef, const char* name, const char* type, const char* typePrompt) {
  std::memset(static_cast<void*>(adef), 0, sizeof *adef);
  nstrcpy(adef->name, name ? name : "", sizeof adef->name);
  adef->pos = -1;
  if (!type) type = BuilderString(_str_DEFAULT_TYPE);
  struct Set {
    const char* name;
    TypeDesc* set;
  };
  // Each set is a single TypeDesc, so `type` stays at the 0 the memset gave it.
  const Set sets[] = {{BuilderString(_str_EVENT), &eventAttribTypes},
                      {BuilderString(_str_TRIAL_TYPE), &trialAttribTypes},
                      {BuilderString(_str_EXPERIMENT), &expAttribTypes},
                      {BuilderString(_str_ACTION), &actAttribTypes},
                      {"Misc", &miscAttribTypes},
                      {"DataTypes", &dataTypes}};
  adef->types = nullptr;
  for (const Set& s : sets)
    if (!adef->types && stricmp_2(type, s.name) == 0) adef->types = s.set;
  for (short i = 0; !adef->types && sbOdevs && i < sbOdevCount; i++)
    if (stricmp_2(type, sbOdevs[i].name) == 0) {
      adef->types = sbOdevs;
      adef->type = i;
    }
  for (short i = 0; !adef->types && sbActions && i < sbActionCount; i++)
    if (stricmp_2(type, sbActions[i].name) == 0) {
      adef->types = sbActions;
      adef->type = i;
    }
  if (!adef->types) {
    adef->types = sbOdevs;
    adef->type = 0;
  }
  adef->tattrib = TypeAttribToIndex(adef->type, typePrompt, &adef->desc, adef->types);
  return adef->tattrib;
}

// Returns null with a count of 0 when there is no definition to give; otherwise the caller owns
// the array and releases it with Free.
AttribItemDef* ReadDefinedAttribsList(EntryRef* ref, const char* attribListName, short* count, VersionMarker** vm) {
  *count = 0;
  EntryRef* list = ListOf(ref, attribListName, false);
  if (!list) {
    // Noticing the list when it is made later.
    if (vm && ref) DoAppendOneVersion(vm, attribListName ? GetDataEntry(ref) : ref);
    return nullptr;
  }
  const Texts toks = TokensOf(list, vm);
  if (toks.empty()) {
    if (vm) DoAppendOneVersion(vm, list);
    return nullptr;
  }
  std::vector<AttribItemDef> defs;
  for (size_t i = 0; i < toks.size();) {
    if (IsSeparator(toks[i])) {
      i++;
      continue;
    }
    const char* parts[3] = {toks[i].c_str(), nullptr, nullptr};
    size_t k = i + 1;
    // Stops at a separator, so Cue ; leaves the type and the type attribute null and
    // FillInAttribDef uses its defaults.
    for (int p = 1; p < 3 && k < toks.size() && !IsSeparator(toks[k]); p++, k++) parts[p] = toks[k].c_str();
    AttribItemDef def{};
    FillInAttribDef(&def, parts[0], parts[1], parts[2]);
    defs.push_back(def);
    // A fourth token before the separator is an error; the definition keeps its first three, and
    // reading goes on at the next separator.
    if (k < toks.size() && !IsSeparator(toks[k])) {
      char name[kEntryNameBufferSize];
      std::snprintf(err_msg, sizeof err_msg, BuilderString(_msg_ATTRIB_DEF_LIST_ERR),
                    GetEntryName(name, ref) ? name : "");
      // Cancel unwinds the operation that is reading.
      MsgPrint(BuilderString(_SB_ERROR), 2, err_msg, ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT, LogFP);
      while (k < toks.size() && !IsSeparator(toks[k])) k++;
    }
    i = k;
  }
  if (defs.empty()) return nullptr;
  auto* out = reinterpret_cast<AttribItemDef*>(Malloc(static_cast<SInt32>(sizeof(AttribItemDef) * defs.size())));
  if (!out) return nullptr;
  std::memcpy(static_cast<void*>(out), defs.data(), sizeof(AttribItemDef) * defs.size());
  *count = static_cast<short>(defs.size());
  return out;
}

void AddObjAttributeType(EntryRef* ref, const char* attribListName, const char* name, const char* type,
                         const char* tattrib) {
  EntryRef* list = ListOf(ref, attribListName, true);
  if (!list || !name) return;
  const Texts toks = TokensOf(list);
  // The separator goes between definitions: adding B to A gives A ; B, and a list that already
  // ends in ; gets no second one.
  if (!toks.empty() && toks.back().rfind(';', 0) != 0) Append(list, ";");
  Append(list, name);
  if (type) Append(list, type);
  // Without a type, this text would be read back as the type, so it is dropped.
  if (type && tattrib) Append(list, tattrib);
}

void ChangeObjAttributeType(EntryRef* ref, const char* attribListName, const char* name, const char* newName,
                            const char* type, const char* tattrib) {
  EntryRef* list = ListOf(ref, attribListName, false);
  if (!list || !name || !newName) return;
  Texts toks = TokensOf(list);
  size_t at = 0;
  while (at < toks.size() && stricmp_2(toks[at].c_str(), name) != 0) at++;
  if (at == toks.size()) return;
  Texts want(toks.begin(), toks.begin() + static_cast<std::ptrdiff_t>(at));
  want.push_back(newName);
  size_t rest = at + 1;
  // The type and the type attribute follow the name, replaced or inserted.
  for (const char* part : {type, tattrib}) {
    // A null type ends the loop, so a type attribute given without a type is ignored.
    if (!part) break;
    want.push_back(part);
    // Steps over an old part just where there is one: with type Text, both A Line ; B and A ; B
    // become A Text ; B.
    if (rest < toks.size() && !IsSeparator(toks[rest])) rest++;
  }
  want.insert(want.end(), toks.begin() + static_cast<std::ptrdiff_t>(rest), toks.end());
  Rewrite(list, toks, want);
}

void DeleteAttribListItem(EntryRef* ref, const char* attribListName, char* attribName, short which) {
  EntryRef* list = ListOf(ref, attribListName, false);
  if (!list) return;
  const Texts toks = TokensOf(list);
  if (toks.empty()) return;
  // Emptied before the range test, so a `which` out of range gives an empty name; a missing or
  // empty list leaves the buffer as it was.
  if (attribName) attribName[0] = 0;
  std::vector<Unit> units = Units(toks);
  if (which < 0 || static_cast<size_t>(which) >= units.size()) return;
  if (attribName && !units[which].tokens.empty()) nstrcpy(attribName, units[which].tokens[0].c_str(), 256);
  // The unit takes its own separator with it: A ; B without B leaves A ; and AddObjAttributeType
  // accepts that ending.
  units.erase(units.begin() + which);
  Rewrite(list, toks, Join(units));
}

void SwapAttributesInList(EntryRef* ref, const char* attribListName, short pos1, short pos2) {
  EntryRef* list = ListOf(ref, attribListName, false);
  if (!list) return;
  const Texts toks = TokensOf(list);
  std::vector<Unit> units = Units(toks);
  const short n = static_cast<short>(units.size());
  if (pos1 < 0 || pos2 < 0 || pos1 >= n || pos2 >= n || pos1 == pos2) return;
  // The separators stay where they are.
  std::swap(units[pos1].tokens, units[pos2].tokens);
  Rewrite(list, toks, Join(units));
}

// `to` is the place after the removal: moving 0 to 2 in A ; B ; C gives B ; C ; A ; with a
// separator now at the end.
void RearrangeAttributesInList(EntryRef* ref, const char* attribListName, short from, short to) {
  EntryRef* list = ListOf(ref, attribListName, false);
  if (!list) return;
  const Texts toks = TokensOf(list);
  std::vector<Unit> units = Units(toks);
  const short n = static_cast<short>(units.size());
  if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
  // The last definition gets a separator first, so every moved one has one.
  if (from == n - 1 || to == n - 1) units.back().separated = true;
  Unit moved = units[from];
  units.erase(units.begin() + from);
  units.insert(units.begin() + to, moved);
  Rewrite(list, toks, Join(units));
}

// Null parts become empty texts, so that PasteAttribute finds three: the name Cue alone gives 6
// bytes, the letters and three NULs.
void CopyAttributeByName(const char* name, const char* type, const char* tattrib) {
  std::string flavor;
  for (const char* part : {name, type, tattrib}) {
    flavor += part ? part : "";
    flavor.push_back(0);
  }
  PutScrap(static_cast<int32_t>(flavor.size()), '!att', flavor.data());
}

void CopyAttribute(const char* name, TypeDesc* types, short type, short tattrib) {
  const char* typeName = types ? types[type].name : nullptr;
  const char* prompt = types && tattrib >= 0 ? types[type].attribs[tattrib].cprompt : nullptr;
  CopyAttributeByName(name, typeName, prompt);
}

// Returns 0 when nothing was pasted, otherwise 1 or -1 from Multiplicity. A given `result` must
// hold 256 bytes.
short PasteAttribute(EntryRef* ref, const char* attribListName, char* result, short /*checkForKeyword*/) {
  // Without a handle this asks for the size alone; a negative answer means the clipboard has no
  // such flavor.
  const int32_t size = GetScrap(nullptr, '!att', nullptr);
  if (size < 0) return 0;
  Handle h = NewHandle(size);
  if (!h) return 0;
  const int32_t got = GetScrap(h, '!att', nullptr);
  std::vector<UInt8> bytes;
  if (got >= 0) bytes.assign(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + got);
  DisposeHandle(h);
  if (got < 0) return 0;
  std::string name, type, tattrib;
  size_t at = 0;
  if (!FlavorText(bytes, &at, &name) || !FlavorText(bytes, &at, &type) || !FlavorText(bytes, &at, &tattrib))
    return 0;
  if (name.empty()) return 0;

  // A quote more until no definition has the name.
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(ref, attribListName, &count, nullptr);
  // Each pass checks the names again from the start, since the longer name may be taken too: with
  // Cue and Cue' present the result is Cue''.
  for (bool taken = true; taken;) {
    taken = false;
    for (short i = 0; i < count && !taken; i++) taken = stricmp_2(defs[i].name, name.c_str()) == 0;
    if (taken) name += "'";
  }
  if (defs) Free(static_cast<LogicalAddress>(defs));
  const char* typeText = type.empty() ? nullptr : type.c_str();
  const char* tattribText = tattrib.empty() ? nullptr : tattrib.c_str();
  AddObjAttributeType(ref, attribListName, name.c_str(), typeText, typeText ? tattribText : nullptr);
  if (result) nstrcpy(result, name.c_str(), 256);
  return Multiplicity(name.c_str(), typeText, tattribText);
}

// Gives 1 when the list named by _str_FACTOR_ATTRIBS defines an attribute named by _str_LIST; a
// missing list has a count of 0 and gives 0.
short HasListAttribFilter(EntryRef* ref) {
  short count = 0;
  AttribItemDef* defs = ReadDefinedAttribsList(ref, BuilderString(_str_FACTOR_ATTRIBS), &count, nullptr);
  short found = 0;
  for (short i = 0; i < count && !found; i++) found = stricmp_2(defs[i].name, BuilderString(_str_LIST)) == 0;
  if (defs) Free(static_cast<LogicalAddress>(defs));
  return found;
}
