// Attribute location: the path walk with carried entries and '@'
// ancestors, the inheritance search, attributes made and removed in
// memory, and the reference relations.
#include "script/values/AttribLocation.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/FoldedNames.h"
#include "script/read/ScriptFiles.h"
#include "script/values/ReferenceOperators.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"

SInt16 AttribHierFlag = 0;
SInt16 referencesMayBeInvalid = 0;

namespace {

constexpr const char kPathSeparator[] = ">>";
constexpr size_t kSeparatorLength = sizeof kPathSeparator - 1;
constexpr const char kSelfStep[] = "::";

// The searches in progress along the current chain of '@' ancestors. The
// same name sought again in the same entry can only repeat forever, so such
// a search ends as not found.
struct AncestorSearch {
  EntryType* entry;
  const char* step;
};
AncestorSearch ancestorStack[kMaxAncestorDepth];
int ancestorDepth = 0;

bool AlreadySearching(EntryType* entry, const char* step) {
  for (int i = 0; i < ancestorDepth; i++)
    if (ancestorStack[i].entry == entry && stricmp_2(ancestorStack[i].step, step) == 0) return true;
  return false;
}

// Keeps the stack right when a cancel unwinds through a search.
class AncestorFrame {
 public:
  AncestorFrame(EntryType* entry, const char* step) { ancestorStack[ancestorDepth++] = {entry, step}; }
  ~AncestorFrame() { ancestorDepth--; }
  AncestorFrame(const AncestorFrame&) = delete;
  AncestorFrame& operator=(const AncestorFrame&) = delete;
};

EntryType* SourceOf(EntryRef* ref) { return reinterpret_cast<InlineEntryType*>(ref->entry)->source; }

// The next entry of the logical entry `node` designates, or null.
EntryRef* Carried(EntryRef* node) {
  return node->b.type == INLINE_REFERENCE ? node->special.inline_entry.carry : nullptr;
}

// The first separator of `path`, or null; scans only up to it.
const char* NextSeparator(const char* path) {
  for (const char* p = path; *p; p++)
    if (p[0] == kPathSeparator[0] && p[1] == kPathSeparator[1]) return p;
  return nullptr;
}

// Most attributes passed differ from the step in their first letter, and
// most sought are spelt as they are written.
bool NameIs(const EntryType* attrib, const char* step) {
  return attrib->name && FoldedNameChar(attrib->name[0]) == FoldedNameChar(step[0]) &&
         (std::strcmp(attrib->name, step) == 0 || stricmp_2(attrib->name, step) == 0);
}

bool IsAncestorAttrib(const EntryType* attrib) { return attrib->name && attrib->name[0] == '@'; }

EntryRef* FindStep(EntryRef* ref, const char* step);

// The step sought in the ancestors that the tokens of '@' attribute
// `attrib` name, in token order; a token naming no entry ends them.
EntryRef* FindInAncestors(EntryRef* node, EntryType* attrib, const char* step) {
  if (!attrib->types) return nullptr;
  EntryRef* attribRef = MakeEntryRef(attrib, node->This, node, REG_REFERENCE);
  if (!attribRef) return nullptr;
  for (SInt16 i = 0; attrib->types[i]; i++) {
    SInt16 num = 0;
    EntryRef* ancestor = TokenTypeToReference(attrib->tokens[i], attrib->types[i], attribRef, &num);
    if (!ancestor) return nullptr;
    if (!ValidateRef(ancestor)) continue;
    if (EntryRef* hit = FindStep(ancestor, step)) return hit;
  }
  return nullptr;
}

// The positions of an entry's attributes by name, and of its '@'
// attributes, for entries with many attributes. An index holds while no
// attribute anywhere changed since it was made (`attribsGeneration`, which
// every such change raises) and the entry still has the array it was made
// from.
struct AttribIndex {
  UInt32 generation = 0;
  EntryType** attribs = nullptr;
  std::unordered_map<std::string, std::vector<SInt16>, FoldedNameHash, FoldedNameEqual> byName;
  std::vector<SInt16> ancestors;
};

// Below this many attributes a walk costs less than the index.
constexpr SInt16 kIndexedFrom = 16;

std::unordered_map<const EntryType*, AttribIndex> attribIndexes;
UInt32 attribIndexesGeneration = 0;

// The entry's index, made when missing or out of date; null for an entry
// with few attributes.
const AttribIndex* IndexOf(const EntryType* entry, EntryType** attribs) {
  if (attribIndexesGeneration != attribsGeneration) {
    attribIndexes.clear();
    attribIndexesGeneration = attribsGeneration;
  }
  // Most entries have few attributes: counted first, they cost no lookup.
  // An index kept for the same array in the same generation was made from
  // as many attributes.
  SInt16 n = 0;
  while (attribs[n] && n < kIndexedFrom) n++;
  if (n < kIndexedFrom) return nullptr;
  auto it = attribIndexes.find(entry);
  if (it != attribIndexes.end() && it->second.generation == attribsGeneration && it->second.attribs == attribs)
    return &it->second;
  AttribIndex& index = attribIndexes[entry];
  index = AttribIndex{};
  index.generation = attribsGeneration;
  index.attribs = attribs;
  for (SInt16 i = 0; attribs[i]; i++) {
    if (!attribs[i]->name) continue;
    index.byName[attribs[i]->name].push_back(i);
    if (IsAncestorAttrib(attribs[i])) index.ancestors.push_back(i);
  }
  return &index;
}

// What the walk below finds in one entry's attributes, from the index: the
// attributes of that name and the '@' attributes, in array order. When an
// ancestor search changed attributes somewhere, the index may be gone:
// `*resume` is then where the walk goes on, otherwise -1.
EntryRef* FindIndexed(EntryRef* node, EntryType** attribs, const AttribIndex& index, const char* step,
                      SInt16* resume) {
  static const std::vector<SInt16> kNone;
  const UInt32 madeAt = attribsGeneration;
  auto named = index.byName.find(std::string_view(step));
  const std::vector<SInt16>& names = named == index.byName.end() ? kNone : named->second;
  const std::vector<SInt16>& ancestors = index.ancestors;
  *resume = -1;
  size_t n = 0;
  size_t a = 0;
  while (n < names.size() || a < ancestors.size()) {
    const bool nameFirst = a >= ancestors.size() || (n < names.size() && names[n] <= ancestors[a]);
    const SInt16 at = nameFirst ? names[n++] : ancestors[a++];
    EntryType* attrib = attribs[at];
    if (AttribHierFlag && attrib->line < 0) continue;
    if (NameIs(attrib, step)) return MakeEntryRef(attrib, node->This, node, REG_REFERENCE);
    if (!IsAncestorAttrib(attrib)) continue;
    if (EntryRef* hit = FindInAncestors(node, attrib, step)) return hit;
    if (attribsGeneration != madeAt) {
      *resume = static_cast<SInt16>(at + 1);
      return nullptr;
    }
  }
  return nullptr;
}

// One step of a path: the entry's own attributes in array order (an '@'
// attribute searching its ancestors where it stands), then each carried
// entry's.
EntryRef* FindStep(EntryRef* ref, const char* step) {
  if (ancestorDepth >= kMaxAncestorDepth || AlreadySearching(ref->entry, step)) return nullptr;
  AncestorFrame frame(ref->entry, step);
  for (EntryRef* node = ref; node; node = Carried(node)) {
    EntryType** attribs = node->entry ? node->entry->attribs : nullptr;
    if (!attribs) continue;
    SInt16 from = 0;
    if (const AttribIndex* index = IndexOf(node->entry, attribs)) {
      if (EntryRef* hit = FindIndexed(node, attribs, *index, step, &from)) return hit;
      if (from < 0) continue;
    }
    for (SInt16 i = from; attribs[i]; i++) {
      EntryType* attrib = attribs[i];
      if (AttribHierFlag && attrib->line < 0) continue;
      if (NameIs(attrib, step)) return MakeEntryRef(attrib, node->This, node, REG_REFERENCE);
      if (IsAncestorAttrib(attrib))
        if (EntryRef* hit = FindInAncestors(node, attrib, step)) return hit;
    }
  }
  return nullptr;
}

// An attribute added to or removed from the logical entry whose outermost
// reference is `top`.
void RecordAttribChange(EntryRef* top, SInt16 kind) {
  TokAddrRec address = {top, -1};
  RecordChange(&address, kind, nullptr, 0);
}

void ReportMissingAttrib(EntryRef* ref, const char* keyword) {
  if (flagMask[0] & kQuietAttribNotFound) return;
  std::string where = BuildExtendedName(ref);
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_ANH), keyword, where.c_str());
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

// Clears the inheritance mode however the search ends.
class HierMode {
 public:
  HierMode() = default;
  ~HierMode() { AttribHierFlag = 0; }
  HierMode(const HierMode&) = delete;
  HierMode& operator=(const HierMode&) = delete;
};

EntryRef* SearchInherit(InheritRec* inh, const char* lookfor) {
  while (inh) {
    if (inh->keep < 0) {
      // A join: its first subtree, then its second in place of a rest.
      if (EntryRef* hit = SearchInherit(inh->next, lookfor)) return hit;
      inh = JoinSecond(inh);
      continue;
    }
    if (inh->ref) {
      // A nested search clears the mode when it returns.
      AttribHierFlag = 1;
      if (EntryRef* hit = LocateAttrib(inh->ref, lookfor)) return hit;
    }
    inh = inh->next;
  }
  return nullptr;
}

}  // namespace

EntryRef* LocateAttrib(EntryRef* ref, const char* keyword) {
  if (!keyword) return nullptr;
  // One step at a time rather than by recursion, so that a long path
  // cannot exhaust the stack.
  EntryRef* found = ref;
  const char* at = keyword;
  for (;;) {
    if (!ValidateRef(found)) return nullptr;
    const char* sep = NextSeparator(at);
    std::string step = sep ? std::string(at, static_cast<size_t>(sep - at)) : std::string(at);
    if (step != kSelfStep) found = FindStep(found, step.c_str());
    if (!found) return nullptr;
    if (!sep || !sep[kSeparatorLength]) return found;
    at = sep + kSeparatorLength;
  }
}

EntryRef* LocateIndexedAttrib(EntryRef* ref, SInt16 which) {
  if (!ref || which < 0) return nullptr;
  SInt16 position = 0;
  for (EntryRef* node = ref; node; node = Carried(node)) {
    EntryType** attribs = node->entry ? node->entry->attribs : nullptr;
    if (!attribs) continue;
    for (SInt16 i = 0; attribs[i]; i++, position++)
      if (position == which) return MakeEntryRef(attribs[i], node->This, node, REG_REFERENCE);
  }
  return nullptr;
}

EntryRef* LocateOrCreateAttrib(EntryRef* ref, const char* keyword) {
  if (EntryRef* found = LocateAttrib(ref, keyword)) return found;
  if (!AddAttribType(ref, keyword, 1)) return nullptr;
  return LocateAttrib(ref, keyword);
}

EntryRef* LocateAttribForProc(EntryRef* ref, const char* keyword) {
  EntryRef* found = LocateAttrib(ref, keyword);
  if (found) return found;
  ReportMissingAttrib(ref, keyword ? keyword : "");
  ConfigErr = AttribNotFound;
  return nullptr;
}

char* GetAttribTokWithVersions(EntryRef* ref, const char* keyword, SInt16 which, VersionMarker** vm) {
  EntryRef* attrib = LocateAttribForProc(ref, keyword);
  if (attrib) return GetATokWithInfoAndVersions(attrib, which, nullptr, vm);
  // A cache made now must notice when the attribute is added later.
  if (vm && ref) DoAppendOneVersion(vm, ref);
  return nullptr;
}

char* GetAttribTok(EntryRef* ref, const char* keyword, SInt16 which) {
  return GetAttribTokWithVersions(ref, keyword, which, nullptr);
}

void SetAttribTok(EntryRef* ref, const char* keyword, SInt16 which, char* newAttrib) {
  if (EntryRef* attrib = LocateAttribForProc(ref, keyword)) SetATok(attrib, which, newAttrib);
}

char* AttribsToBuffer(EntryRef* ref, const char* keyword, char* buffer, SInt32 bufsize) {
  if (!buffer || bufsize <= 0 || !ValidateRef(ref)) return nullptr;
  EntryRef* attrib = LocateAttrib(ref, keyword);
  if (!attrib) return nullptr;
  EntriesToBufferWithVersions(attrib, buffer, 1, bufsize, nullptr);
  return buffer;
}

EntryRef* AddAttribType(EntryRef* ref, const char* keyword, SInt16) {
  if (!keyword || !ValidateRef(ref)) return nullptr;
  EntryType* target = ref->entry;
  if (IsByValueInline(ref) && SourceOf(ref)) target = SourceOf(ref);
  if (std::strcmp(keyword, kSelfStep) == 0) {
    MsgPrint(ScriptMessage(__cfs_SE), 0, ScriptMessage(__cfs_NCIA), 22, LogFP);
    return nullptr;
  }

  // Everything that can fail comes before the change is recorded.
  SInt16 n = 0;
  if (target->attribs)
    while (target->attribs[n]) n++;
  auto** grown = static_cast<EntryType**>(ExpMalloc(static_cast<SInt32>((n + 2) * sizeof(EntryType*))));
  EntryType* attrib = EntryAlloc(keyword);
  auto* types = static_cast<SInt16*>(ExpMalloc(sizeof(SInt16)));
  auto** tokens = static_cast<char**>(ExpMalloc(sizeof(char*)));
  if (!grown || !attrib || !types || !tokens) {
    if (grown) ExpFree(grown);
    if (attrib) FreeEntry(attrib, 1);
    if (types) ExpFree(types);
    if (tokens) ExpFree(tokens);
    return nullptr;
  }

  EntryRef* top = TopReference(ref);
  RecordAttribChange(top, changeAddAttrib);
  if (top != ref) IncrementVersion(ref->entry);
  // The source of an inline copy changes too, so that every other copy of
  // it takes the new array on its next validation instead of keeping the
  // one freed below.
  if (target != ref->entry) IncrementVersion(target);

  for (SInt16 i = 0; i < n; i++) grown[i] = target->attribs[i];
  grown[n] = attrib;
  grown[n + 1] = nullptr;
  if (target->attribs) ExpFree(target->attribs);
  target->attribs = grown;

  types[0] = 0;
  tokens[0] = nullptr;
  attrib->owner = target;
  attrib->attribs = nullptr;
  attrib->line = 1;
  // A positive mark alone does not say so: attributes read behind an
  // inheritance-on comment carry one too.
  attrib->flags.o.unwritten = 1;
  attrib->types = types;
  attrib->tokens = tokens;
  attrib->version[2]++;

  // This copy shares its source's attributes from now on.
  if (ref->entry != target) {
    auto* copy = reinterpret_cast<InlineEntryType*>(ref->entry);
    copy->entry.version[0] = target->version[0];
    copy->entry.attribs = target->attribs;
    ValidRef(ref);
  }
  return MakeEntryRef(attrib, ref->This, ref, REG_REFERENCE);
}

void KillAttribType(EntryRef* ref, const char* name) {
  EntryRef* found = LocateAttrib(ref, name);
  if (!found || !found->entry->owner) return;
  EntryRef* top = TopReference(ref);
  RecordAttribChange(top, changeDelAttrib);
  if (top != ref) IncrementVersion(ref->entry);
  DeleteAttribEntry(found->entry->owner, found->entry);
}

void DeleteAttribEntry(EntryType* entry, EntryType* attrib) {
  if (!entry || !attrib || !entry->attribs) return;
  SInt16 at = 0;
  while (entry->attribs[at] && entry->attribs[at] != attrib) at++;
  if (!entry->attribs[at]) return;
  if (attrib->line <= 0 || !attrib->flags.o.unwritten) {
    // The attribute stands in the script text, which loses it at once.
    attrib->line = -3;
    EntryType* top = entry;
    while (top->owner) top = top->owner;
    if (EntryStringsCorrectEntry) EntryStringsCorrectEntry(top, -1);
  }
  do {
    entry->attribs[at] = entry->attribs[at + 1];
  } while (entry->attribs[at++]);
  FreeEntry(attrib, 1);
  IncrementVersion(entry);
  configDirty = 1;
}

EntryRef* LocateAttribFromInherit(InheritRec* inh, const char* lookfor) {
  HierMode mode;
  AttribHierFlag = 1;
  return SearchInherit(inh, lookfor);
}

EntryRef* GetActualLocationFromInherit(InheritRec* inh) {
  if (!inh) return nullptr;
  if (inh->keep >= 0) return inh->ref;
  if (EntryRef* first = GetActualLocationFromInherit(inh->next)) return first;
  return GetActualLocationFromInherit(JoinSecond(inh));
}

EntryRef* GetActualLocation(TokInfo* info) { return info ? GetActualLocationFromInherit(info->refs) : nullptr; }

EntryRef* GetThisForReference(EntryRef* ref) {
  if (!referencesMayBeInvalid && !ValidateRef(ref)) return nullptr;
  if (!ref) return nullptr;
  if (ref->b.type == LIST_REFERENCE && ref->This) return ref->This->This;
  return ref->This;
}

EntryRef* GetOwnerForReference(EntryRef* ref) {
  if (!referencesMayBeInvalid && !ValidateRef(ref)) return nullptr;
  if (!ref || !ref->entry || !ref->entry->owner) return nullptr;
  return MakeEntryRef(ref->entry->owner, kSelfRef, nullptr, REG_REFERENCE);
}

SInt16 ReferenceSameEntry(EntryRef* one, EntryRef* two) {
  if (!one || !two) return 0;
  if (IsByValueInline(one) && IsByValueInline(two)) return SourceOf(one) == SourceOf(two);
  return one->entry == two->entry;
}
