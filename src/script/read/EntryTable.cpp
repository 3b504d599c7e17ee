// The entry table: hash chains over the config strings, lookups with lazy
// parsing, re-parsing after a text change, hidden entries, creating and
// deleting entries, the names of the script's entries, and the list and
// crossing registries, and releasing records and tokens. Parsing itself
// is in EntryParse.cpp.
#include "script/read/EntryTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "script/lists/Crossings.h"
#include "script/lists/Lists.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/read/ChangeRecording.h"
#include "script/read/ConfigOperators.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/DataFiles.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryStrings.h"
#include "script/read/FoldedNames.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"

EntryTableRec** EntryTable = nullptr;
SInt16 tableHashSize = 0;
SInt16 entryAllocSize = kEntryAllocPlain;
SInt32 hiddenAllocCount = 0;
ZYMList ListOfLists = nullptr;
ZYMList ListOfCrosses = nullptr;

constexpr SInt32 kMinTableHashSize = 50;
constexpr SInt32 kMaxTableHashSize = 32767;

SInt16 TableHashSizeFor(SInt32 numConfigStrings) {
  SInt64 size = static_cast<SInt64>(numConfigStrings) * 3 / 2;
  if (size < kMinTableHashSize) size = kMinTableHashSize;
  if (size > kMaxTableHashSize) size = kMaxTableHashSize;
  return static_cast<SInt16>(size);
}

SInt16 Hash(const char* name) {
  UInt32 sum = 0;
  for (const char* p = name; *p; p++) {
    char ch = *p;
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    int c = static_cast<signed char>(ch);
    sum += static_cast<UInt32>((c % 13) * (c / 7));
  }
  SInt16 size = tableHashSize > 0 ? tableHashSize : static_cast<SInt16>(kMinTableHashSize);
  return static_cast<SInt16>(sum % static_cast<UInt32>(size));
}

namespace {

// The findable records by the hash of the name they were filed under
// (ASCII case folded), so that a lookup by name walks no chain (the chains
// are long: the entry hash takes few values). Open addressing, so that a
// lookup reads one slot before the records themselves; which of several
// candidates is meant the records' names tell. Off when it could not be
// kept; the chains then answer.
class FindableTable {
 public:
  void Clear() {
    slots_.clear();
    used_ = live_ = 0;
  }
  // May throw std::bad_alloc, the table then as it was.
  void Add(size_t hash, EntryTableRec* rec) {
    if ((used_ + 1) * 4 > slots_.size()) Grow();
    size_t i = hash & Mask();
    while (slots_[i].rec && slots_[i].rec != Gone()) i = (i + 1) & Mask();
    if (!slots_[i].rec) used_++;
    slots_[i] = Slot{hash, rec};
    live_++;
  }
  bool Remove(size_t hash, const EntryTableRec* rec) {
    if (slots_.empty()) return false;
    for (size_t i = hash & Mask(); slots_[i].rec; i = (i + 1) & Mask())
      if (slots_[i].rec == rec && slots_[i].hash == hash) {
        Drop(i);
        return true;
      }
    return false;
  }
  void RemoveAnywhere(const EntryTableRec* rec) {
    for (size_t i = 0; i < slots_.size(); i++)
      if (slots_[i].rec == rec) Drop(i);
  }
  // Visits each record filed under `hash` until `visit` answers false.
  template <typename Visit>
  void EachFiledAs(size_t hash, Visit visit) const {
    if (slots_.empty()) return;
    for (size_t i = hash & Mask(); slots_[i].rec; i = (i + 1) & Mask())
      if (slots_[i].rec != Gone() && slots_[i].hash == hash && !visit(slots_[i].rec)) return;
  }

 private:
  struct Slot {
    size_t hash = 0;
    EntryTableRec* rec = nullptr;  // null: never used; `Gone()`: removed
  };
  static EntryTableRec* Gone() { return reinterpret_cast<EntryTableRec*>(alignof(EntryTableRec)); }
  size_t Mask() const { return slots_.size() - 1; }
  void Drop(size_t i) {
    slots_[i].rec = Gone();
    live_--;
  }
  // Eight times the live records at least, in a power of two; removed
  // slots go. A numbered run fills ten of its group's sixteen slots, so
  // groups that meet spill into the next ones and a lookup walks the
  // spill: at most a quarter full, a lookup reads about two slots at any
  // size (half full, a lookup in 30,000 numbered names read six).
  void Grow() {
    size_t size = 64;
    while (size < (live_ + 1) * 8) size *= 2;
    std::vector<Slot> old(size);
    old.swap(slots_);
    used_ = live_ = 0;
    for (const Slot& slot : old)
      if (slot.rec && slot.rec != Gone()) {
        size_t i = slot.hash & Mask();
        while (slots_[i].rec) i = (i + 1) & Mask();
        slots_[i] = slot;
        used_++;
        live_++;
      }
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;  // slots not null
  size_t live_ = 0;
};

FindableTable findableByName;
bool findableIndexed = false;
// Whether two findable records may share a name: only a rename files a
// name that may already be filed. Until one does, a lookup stops at the
// first record of its name instead of walking the rest of the cluster.
bool findableNamesRepeat = false;

// Entries are mostly named in numbered runs (Trial1, Trial2, ...), and a
// window walks them in the script's order. Names of a run differ in their
// last character only, so that character's low four bits are the hash's
// lowest and the rest is the hash of the name before it: a run files into
// one group of sixteen neighbouring slots, and a walk reads a few cache
// lines for ten names instead of one line each. The prefix hash is mixed
// first, since the name hash's own low bits are weak.
size_t FiledHash(const char* name) {
  std::string_view whole(name);
  if (whole.empty()) return FoldedNameHash{}(whole);
  uint64_t h = FoldedNameHash{}(whole.substr(0, whole.size() - 1));
  h ^= h >> 32;
  h *= 0x9E3779B97F4A7C15ULL;
  h ^= h >> 29;
  constexpr int kRunBits = 4;
  auto last = static_cast<unsigned char>(FoldedNameChar(whole.back()));
  return static_cast<size_t>((h << kRunBits) | (last & ((1u << kRunBits) - 1)));
}

void ForgetFindable(bool keep) {
  findableByName.Clear();
  findableIndexed = keep;
  findableNamesRepeat = false;
}

void FileFindable(EntryTableRec* rec, const char* name) {
  if (!findableIndexed || !rec->findable) return;
  try {
    findableByName.Add(FiledHash(name), rec);
  } catch (const std::bad_alloc&) {
    ForgetFindable(false);
  }
}

void UnfileFindable(EntryTableRec* rec, const char* name) {
  if (!findableIndexed || !rec->findable) return;
  if (name && findableByName.Remove(FiledHash(name), rec)) return;
  // Filed under another name: the record must not stay behind.
  findableByName.RemoveAnywhere(rec);
}

// The last record of each chain, so that appending walks no chain; off
// when it could not be kept.
std::vector<EntryTableRec*> chainTails;
bool tailsKept = false;

void ForgetTails(bool keep) {
  tailsKept = false;
  if (!keep) return;
  try {
    chainTails.assign(static_cast<size_t>(tableHashSize), nullptr);
    tailsKept = true;
  } catch (const std::bad_alloc&) {
  }
}

bool NameMatches(const EntryTableRec* rec, const char* name) {
  return rec->findable && rec->entry && rec->entry->name && stricmp_2(rec->entry->name, name) == 0;
}

EntryTableRec* FindFindable(const char* name) {
  if (!EntryTable) return nullptr;
  if (findableIndexed) {
    EntryTableRec* found = nullptr;
    int matches = 0;
    findableByName.EachFiledAs(FiledHash(name), [&](EntryTableRec* rec) {
      if (!NameMatches(rec, name)) return true;
      found = rec;
      matches++;
      return findableNamesRepeat;
    });
    // Two of one name (after a rename): the first in its chain wins.
    if (matches < 2) return found;
  }
  for (EntryTableRec* rec = EntryTable[Hash(name)]; rec; rec = rec->next)
    if (NameMatches(rec, name)) return rec;
  return nullptr;
}

}  // namespace

SInt16 MakeEntryTable() { return MakeEntryTable(NumConfigStrings); }

SInt16 MakeEntryTable(SInt32 numConfigStrings) {
  ConfigErrPtr = &ConfigErr;
  FillOperatorTables();
  EntryIndexForget();
  EntryStringsForget();
  SInt16 size = TableHashSizeFor(numConfigStrings);
  if (EntryTable) Free(EntryTable);
  EntryTable = nullptr;
  tableHashSize = 0;
  ForgetFindable(true);
  auto bytes = static_cast<SInt32>(size * sizeof(EntryTableRec*));
  EntryTable = reinterpret_cast<EntryTableRec**>(Malloc(bytes));
  if (EntryTable) {
    std::memset(EntryTable, 0, static_cast<size_t>(bytes));
    tableHashSize = size;
  }
  ForgetTails(EntryTable != nullptr);
  if (ListOfLists) KillList(ListOfLists);
  if (ListOfCrosses) KillList(ListOfCrosses);
  ListOfLists = nullptr;
  ListOfCrosses = nullptr;
  // The data-file entries of the old script went with its zone.
  DiscardFileRefs();
  InitConfigRefs();
  return 1;
}

namespace {

// The link that points at `rec` in the chain of `name`, or null.
EntryTableRec** LinkTo(const char* name, const EntryTableRec* rec) {
  if (!EntryTable) return nullptr;
  for (EntryTableRec** link = &EntryTable[Hash(name)]; *link; link = &(*link)->next)
    if (*link == rec) return link;
  return nullptr;
}

// The record holding `entry`, searched in the chain of its name first and
// then everywhere (a hidden entry's name block may have changed); its
// chain in `*chain`.
EntryTableRec** LinkToEntry(const EntryType* entry, SInt16* chain) {
  if (!EntryTable) return nullptr;
  if (entry->name)
    for (EntryTableRec** link = &EntryTable[*chain = Hash(entry->name)]; *link; link = &(*link)->next)
      if ((*link)->entry == entry) return link;
  for (*chain = 0; *chain < tableHashSize; ++*chain)
    for (EntryTableRec** link = &EntryTable[*chain]; *link; link = &(*link)->next)
      if ((*link)->entry == entry) return link;
  return nullptr;
}

// Takes the record `*link` out of chain `chain`.
void Unlink(EntryTableRec** link, SInt16 chain) {
  EntryTableRec* rec = *link;
  *link = rec->next;
  if (!tailsKept || chainTails[static_cast<size_t>(chain)] != rec) return;
  chainTails[static_cast<size_t>(chain)] =
      link == &EntryTable[chain]
          ? nullptr
          : reinterpret_cast<EntryTableRec*>(reinterpret_cast<char*>(link) - offsetof(EntryTableRec, next));
}

void AppendToChain(EntryTableRec* rec, const char* name) {
  SInt16 chain = Hash(name);
  EntryTableRec** link = &EntryTable[chain];
  if (tailsKept && chainTails[static_cast<size_t>(chain)]) link = &chainTails[static_cast<size_t>(chain)]->next;
  while (*link) link = &(*link)->next;
  rec->next = nullptr;
  *link = rec;
  if (tailsKept) chainTails[static_cast<size_t>(chain)] = rec;
}


// The walk over the slots of the name listing (the lookup's is in
// EntryIndex.cpp): the slot of an include line (read first when pending)
// and the included file's first piece are passed over. Answers the next
// slot to visit.
SInt16 PassInclude(SInt16 slot) {
  if (slot > 0 && IsIncludeString(ConfigStrings[slot - 1])) {
    if (ConfigStrings[slot] == kPendingIncludeMark) LoadIncluded(slot);
    return static_cast<SInt16>(slot + 2);
  }
  return slot;
}

void CopyName(char* out, size_t size, const char* from, size_t len) {
  if (len >= size) len = size - 1;
  std::memcpy(out, from, len);
  out[len] = 0;
}

SInt16 LookForListAlready(const void* item, const void* stored) {
  auto entry = *static_cast<EntryType* const*>(item);
  auto ref = *static_cast<EntryRef* const*>(stored);
  return ref && ref->entry == entry ? 0 : 1;
}

SInt16 SamePointer(const void* item, const void* stored) {
  return std::memcmp(item, stored, sizeof(void*)) == 0 ? 0 : 1;
}

ZYMList NewPointerList(ZYMCompareProc compare) {
  ZYMList list = InitZYMList(static_cast<SInt16>(sizeof(void*)), structure, 10);
  if (list) list->compare = compare;
  return list;
}

template <typename T>
T ItemAt(ZYMList list, SInt16 i) {
  T value{};
  if (void* item = GetFromList(list, i)) std::memcpy(&value, item, sizeof value);
  return value;
}

}  // namespace

EntryTableRec* GetNewTablePos(const char* name, SInt16 findable) {
  if (!EntryTable || !name) return nullptr;
  if (findable && FindFindable(name)) return nullptr;
  auto* rec = static_cast<EntryTableRec*>(ExpMalloc(sizeof(EntryTableRec)));
  if (!rec) return nullptr;
  rec->entry = nullptr;
  rec->findable = findable;
  AppendToChain(rec, name);
  FileFindable(rec, name);
  return rec;
}

namespace {

// `GetLine` without the copy: where the entry's text starts in its slot.
SInt16 FindLine(const char* keyword, const char** text, SInt32* start_offset) {
  *text = nullptr;
  size_t klen = std::strlen(keyword);
  if (!klen || !ConfigStrings) return 0;
  SInt16 slot = -1;
  SInt16 index = EntryIndexLookup(keyword, klen, text, &slot);
  if (!*text) return 0;
  if (start_offset) *start_offset = static_cast<SInt32>(*text - ConfigStrings[slot]);
  return index;
}

// Most entry texts are short; their copy to be parsed lives on the stack.
constexpr size_t kShortEntryText = 512;

}  // namespace

SInt16 GetLine(char* keyword, infstr putHere, SInt32* start_offset) {
  const char* text = nullptr;
  SInt16 index = FindLine(keyword, &text, start_offset);
  if (!text) return 0;
  if (putHere) infstrcpy(putHere, text);
  return index;
}

namespace {

// `LoadEntry` of the text `FindLine` found for `keyword`.
EntryType* LoadLine(char* keyword, SInt16 index, const char* text, SInt32 offset, EntryType** tableEntry) {
  *tableEntry = nullptr;
  if (index <= 0) return nullptr;
  // The parse cuts its text up: it gets a copy.
  char local[kShortEntryText];
  infstr inf = nullptr;
  char* copy = local;
  size_t len = std::strlen(text);
  if (len < sizeof local) {
    std::memcpy(local, text, len + 1);
  } else {
    inf = newinfstr(1000);
    if (!inf) return nullptr;
    infshouldstay(inf);
    infstrcpy(inf, text);
    copy = inftext(inf);
  }
  EntryType* result = nullptr;
  EntryType* entry = EntryAlloc(keyword);
  if (entry) {
    result = MakeEntry(entry, copy, index, offset);
    if (result)
      *tableEntry = entry;
    else
      FreeEntry(entry, 1);
  }
  if (inf) tossinfstr(inf);
  return result;
}

}  // namespace

EntryType* LoadEntry(char* keyword, EntryType** tableEntry) {
  SInt32 offset = 0;
  const char* text = nullptr;
  SInt16 index = FindLine(keyword, &text, &offset);
  return LoadLine(keyword, index, text, offset, tableEntry);
}

namespace {

// Callers read a located entry's attributes next; in a large script each
// record is a miss of its own, and asking for them together lets those
// misses overlap instead of following one another. A version check reads
// `owner` and `version`, and `listInfo` for a list it has stepped through;
// a record that starts late in its line has `listInfo` on the next one, so
// both ends are asked for.
void PrefetchAttributes(const EntryType* entry) {
  constexpr ptrdiff_t kAhead = 8;
  if (!entry->attribs) return;
  for (EntryType* const* a = entry->attribs; *a && a - entry->attribs < kAhead; a++) {
    __builtin_prefetch(&(*a)->owner);
    __builtin_prefetch(&(*a)->listInfo);
  }
}

}  // namespace

EntryRef* FindEntry(char* keyword, SInt16 useQuick) {
  if (!keyword || !EntryTable) return nullptr;
  // The first ">>", found by its first '>' as most names have none.
  char* path = std::strchr(keyword, '>');
  while (path && path[1] != '>') path = std::strchr(path + 1, '>');
  if (path) *path = 0;
  EntryRef* result = nullptr;

  EntryTableRec* rec = FindFindable(keyword);
  EntryType* old = nullptr;
  char update = 0;
  bool load = false;
  // The line a miss found, loaded without looking it up again: filing the
  // record changes no config string.
  const char* text = nullptr;
  SInt32 offset = 0;
  SInt16 index = 0;
  if (!rec) {
    // Most misses are words that name no entry: without a line to load
    // there is nothing to file, so none is filed and unfiled again.
    index = FindLine(keyword, &text, &offset);
    if (index > 0) rec = GetNewTablePos(keyword, 1);
    load = rec != nullptr;
  } else {
    SInt16 line = rec->entry->line;
    if (line >= 1 && line <= NumConfigLocations && ConfigUpdates && ConfigUpdates[line]) {
      old = rec->entry;
      update = ConfigUpdates[line];
      load = true;
    }
  }

  bool found = rec != nullptr;
  if (load) {
    EntryType* fresh = nullptr;
    if (!(text ? LoadLine(keyword, index, text, offset, &fresh) : LoadEntry(keyword, &fresh))) {
      EntryTableRec** link = LinkTo(keyword, rec);
      if (link) Unlink(link, Hash(keyword));
      UnfileFindable(rec, keyword);
      ExpFree(rec);
      // The old tree no longer matches its text: its references go invalid
      // (the tree itself stays, since callers may still be inside it).
      if (old) InvalidateEntryReferences(old);
      found = false;
    } else {
      rec->entry = fresh;
      if (fresh->line >= 1 && fresh->line <= NumConfigLocations && ConfigUpdates) ConfigUpdates[fresh->line] = 0;
      if (old) {
        // One walk of the references for both.
        RefBatchScope batch;
        ChangeAllEntryReferences(old, fresh, update == 2 ? 0 : 1);
        FreeEntry(old, 1);
      }
    }
  }

  if (found) {
    EntryType* entry = rec->entry;
    PrefetchAttributes(entry);
    EntryRef* ref = nullptr;
    if (useQuick && entry->quickRef) {
      ref = entry->quickRef;
    } else {
      ref = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
      if (useQuick) entry->quickRef = ref;
    }
    result = ref;
  }
  if (path) {
    *path = '>';
    if (result) result = LocateAttrib(result, path + 2);
  }
  return result;
}

EntryRef* LocateEntry(char* keyword) { return FindEntry(keyword, 1); }

void ChangeAllEntryReferences(EntryType* olde, EntryType* newe, SInt16 incrementVers) {
  RefBatchScope batch;
  if (olde->attribs && newe->attribs) {
    for (EntryType** a = olde->attribs; *a; a++) {
      if (!(*a)->name) continue;
      for (EntryType** b = newe->attribs; *b; b++)
        if ((*b)->name && stricmp_2((*a)->name, (*b)->name) == 0) {
          ChangeAllEntryReferences(*a, *b, incrementVers);
          break;
        }
    }
  }
  if (olde->types && newe->types) {
    SInt16 j = 0;
    SInt16 newCount = contentlen(newe->types);
    for (SInt16 i = 0; olde->types[i] && j < newCount; i++) {
      SInt16 code = static_cast<SInt16>(olde->types[i] & kTokenCodeMask);
      if (code == tNull || code == tComment || code == tModifier || code == tLabel) continue;
      SInt16 newCode = static_cast<SInt16>(newe->types[j] & kTokenCodeMask);
      if (code == tInline && newCode == tInline) {
        auto* a = reinterpret_cast<InlineType*>(olde->tokens[i]);
        auto* b = reinterpret_cast<InlineType*>(newe->tokens[j]);
        if (a && b && a->entry && b->entry) ChangeAllEntryReferences(a->entry, b->entry, 1);
      }
      j++;
    }
  }
  newe->version[0] = static_cast<char>(olde->version[0] + incrementVers);
  newe->version[2] = newe->version[0];
  // Just parsed from its text, so written and rebuilt as it stands: stamps
  // left at 0 would meet the (wrapping) tree stamp after some edits, and the
  // writer would take those edits for none.
  newe->version[1] = newe->version[2];
  newe->version[3] = newe->version[2];
  ChangeEntryReferencesInBatch(olde, newe);
}

EntryRef* AllocNewEntryInBlockWithDef(char* keyword, SInt16, char* blockName, char* def) {
  SInt16 index = blockName ? NewEntryInBlock(blockName) : NewEntry();
  if (index <= 0 || index > NumConfigLocations) return nullptr;
  size_t klen = std::strlen(keyword);
  size_t dlen = def ? std::strlen(def) : 0;
  auto* text = static_cast<char*>(ExpMalloc(static_cast<SInt32>(klen + 2 + dlen + 3)));
  if (!text) return nullptr;
  std::memcpy(text, keyword, klen);
  std::memcpy(text + klen, "::", 2);
  if (dlen) std::memcpy(text + klen + 2, def, dlen);
  std::memcpy(text + klen + 2 + dlen, "\r\r", 3);
  ConfigStrings[ConfigLocations[index]] = text;
  EntryIndexReplaced(index);
  EntryRef* ref = LocateEntry(keyword);
  TokAddrRec addr{ref, -1};
  RecordChange(ref ? &addr : nullptr, changeCreateEntry, nullptr, index);
  return ref;
}

EntryRef* AllocNewEntryInBlock(char* keyword, SInt16 addToFile, char* blockName) {
  return AllocNewEntryInBlockWithDef(keyword, addToFile, blockName, nullptr);
}

EntryRef* AllocNewEntry(char* keyword, SInt16 addToFile) {
  return AllocNewEntryInBlockWithDef(keyword, addToFile, nullptr, nullptr);
}

void UnallocEntryByNameOrPtr(const char* keyword, EntryType* entry, SInt16* line, SInt16 killEntry) {
  EntryTableRec** link = nullptr;
  SInt16 chain = 0;
  if (keyword) {
    EntryTableRec* rec = FindFindable(keyword);
    if (rec) link = LinkTo(keyword, rec);
    chain = Hash(keyword);
  } else if (entry) {
    link = LinkToEntry(entry, &chain);
  }
  if (!link) {
    if (line) *line = -1;
    return;
  }
  EntryTableRec* rec = *link;
  Unlink(link, chain);
  EntryType* found = rec->entry;
  UnfileFindable(rec, keyword ? keyword : found && found->name ? found->name : nullptr);
  if (line) *line = found ? found->line : -1;
  if (killEntry && found) {
    FreeEntry(found, 1);  // which invalidates its references
    if (!rec->findable) hiddenAllocCount--;
  }
  ExpFree(rec);
}

void UnallocEntry(const char* keyword, SInt16* line, SInt16 killEntry) {
  UnallocEntryByNameOrPtr(keyword, nullptr, line, killEntry);
}

void DeleteEntry(char* keyword) {
  SInt16 line = -1;
  UnallocEntry(keyword, &line, 1);
  if (line < 0) {
    LocateEntry(keyword);
    UnallocEntry(keyword, &line, 1);
  }
  if (line < 1 || line > NumConfigLocations || ConfigLocations[line] < 0) {
    ConfigErr = RefFailed;
    return;
  }
  RemoveEntry(ConfigLocations[line]);
}

void CorrctHash(EntryType* entry, const char* oldName) {
  if (!EntryTable || !entry || !entry->name || !oldName) return;
  EntryTableRec** link = nullptr;
  for (EntryTableRec** l = &EntryTable[Hash(oldName)]; *l; l = &(*l)->next)
    if ((*l)->entry == entry) {
      link = l;
      break;
    }
  if (!link) return;
  EntryTableRec* rec = *link;
  UnfileFindable(rec, oldName);
  if (findableIndexed && rec->findable && FindFindable(entry->name)) findableNamesRepeat = true;
  FileFindable(rec, entry->name);
  if (Hash(oldName) == Hash(entry->name)) return;
  Unlink(link, Hash(oldName));
  AppendToChain(rec, entry->name);
}

void ForgetEntryTableRecords() {
  if (EntryTable) std::memset(EntryTable, 0, static_cast<size_t>(tableHashSize) * sizeof(EntryTableRec*));
  ForgetTails(EntryTable != nullptr);
  // Empty chains and an empty filing agree again.
  ForgetFindable(EntryTable != nullptr);
}

EntryRef* MakeHiddenEntry(const char* name) {
  EntryTableRec* rec = GetNewTablePos(name, 0);
  if (!rec) return nullptr;
  entryAllocSize = kEntryAllocHidden;
  EntryType* entry = EntryAlloc(name);
  entryAllocSize = kEntryAllocPlain;
  size_t len = std::strlen(name);
  auto* block = entry ? static_cast<char*>(ExpMalloc(static_cast<SInt32>(len + 4))) : nullptr;
  char empty[1] = {0};
  if (!block || !MakeEntry(entry, empty, -1, static_cast<SInt32>(len + 3))) {
    if (block) ExpFree(block);
    if (entry) FreeEntry(entry, 1);
    EntryTableRec** link = LinkTo(name, rec);
    if (link) Unlink(link, Hash(name));
    ExpFree(rec);
    return nullptr;
  }
  reinterpret_cast<HiddenEntryType*>(entry)->keep = 1;
  std::memcpy(block, name, len);
  std::memcpy(block + len, "\0: ", 4);
  ExpFree(entry->name);
  entry->name = block;
  rec->entry = entry;
  hiddenAllocCount++;
  return MakeEntryRef(entry, kSelfRef, nullptr, HIDDEN_REFERENCE);
}

void RemakeHiddenEntry(EntryType* oldEntry) {
  if (!oldEntry || !oldEntry->name) return;
  SInt16 chain = 0;
  EntryTableRec** link = LinkToEntry(oldEntry, &chain);
  if (!link) return;
  size_t len = std::strlen(oldEntry->name);
  // The text lives behind the name, its NUL and the colon.
  const char* text = oldEntry->name + len + 2;
  infstr inf = newinfstr(1000);
  if (!inf) return;
  infshouldstay(inf);
  infstrcpy(inf, text);
  entryAllocSize = kEntryAllocHidden;
  EntryType* fresh = EntryAlloc(nullptr);
  entryAllocSize = kEntryAllocPlain;
  if (fresh && MakeEntry(fresh, inftext(inf), -1, static_cast<SInt32>(len + 3))) {
    reinterpret_cast<HiddenEntryType*>(fresh)->keep = reinterpret_cast<HiddenEntryType*>(oldEntry)->keep;
    fresh->name = oldEntry->name;
    oldEntry->name = nullptr;
    (*link)->entry = fresh;
    ChangeAllEntryReferences(oldEntry, fresh, 1);
    FreeEntry(oldEntry, 0);
  } else if (fresh) {
    // The error has been reported; the old tree stays as it was.
    FreeEntry(fresh, 1);
  }
  tossinfstr(inf);
}

ZYMList ListOfGlobalEntries() {
  ZYMList names = InitZYMList(0, Cstring, 20);
  if (!names || !ConfigStrings) return names;
  bool on = true;
  for (SInt16 slot = 0; slot < NumConfigStrings; slot++) {
    SInt16 next = PassInclude(slot);
    if (next != slot) {
      slot = static_cast<SInt16>(next - 1);
      continue;
    }
    const char* s = ConfigStrings[slot];
    if (!IsConfigString(s)) continue;
    if (!on) {
      if (StartsWithKeyword(s, __NEND_NOLINK)) on = true;
      continue;
    }
    if (StartsWithKeyword(s, __NBEGIN_NOLINK)) {
      on = false;
      continue;
    }
    if (s[0] == '#' || !std::strstr(s, "::")) continue;
    const char* p = s;
    while (IsBlankTokenSeparator(*p)) p++;
    char name[256];
    if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      size_t len = close ? static_cast<size_t>(close - p - 1) : std::strlen(p + 1);
      CopyName(name, sizeof name, p + 1, len);
    } else {
      const char* colon = std::strchr(p, ':');
      const char* end = colon ? colon : p + std::strlen(p);
      while (end > p && IsBlankTokenSeparator(end[-1])) end--;
      CopyName(name, sizeof name, p, static_cast<size_t>(end - p));
    }
    AddToZYMList(names, name, 0);
  }
  return names;
}

void AddListToList(EntryRef* ref) {
  if (!ref) return;
  if (!ListOfLists) ListOfLists = NewPointerList(LookForListAlready);
  if (!ListOfLists) return;
  UntrashRef(ref);
  AddToZYMList(ListOfLists, &ref, 0);
}

void RemoveListFromLists(EntryType* entry) {
  if (!ListOfLists) return;
  SInt16 i = IsInList(ListOfLists, &entry);
  if (i < 0) return;
  TrashRef(ItemAt<EntryRef*>(ListOfLists, i));
  RemoveListItem(ListOfLists, i);
}

void AddCrossToList(CrossType* cross) {
  if (!ListOfCrosses) ListOfCrosses = NewPointerList(SamePointer);
  if (ListOfCrosses) AddToZYMList(ListOfCrosses, &cross, 0);
}

void RemoveCrossFromList(CrossType* cross) {
  if (!ListOfCrosses) return;
  SInt16 i = IsInList(ListOfCrosses, &cross);
  if (i >= 0) RemoveListItem(ListOfCrosses, i);
}

void ResetAllLists() {
  if (!ListOfLists) return;
  for (SInt16 i = 0; i < ListOfLists->count;) {
    auto* ref = ItemAt<EntryRef*>(ListOfLists, i);
    if (!ValidRef(ref) || !ref->entry->listInfo) {
      TrashRef(ref);
      RemoveListItem(ListOfLists, i);
      continue;
    }
    ListInfoType* info = ref->entry->listInfo;
    if (info->mapping && info->size > 0) std::memset(info->mapping, 0, static_cast<size_t>(info->size));
    if (info->last) info->last[1] = -1;
    InitializeList(ref, 1);
    i++;
  }
  if (!ListOfCrosses) return;
  for (SInt16 i = 0; i < ListOfCrosses->count; i++) {
    auto* cross = ItemAt<CrossType*>(ListOfCrosses, i);
    if (!cross) continue;
    if (cross->mapping && cross->size > 0)
      std::memset(cross->mapping, 0, static_cast<size_t>(cross->size) * sizeof(SInt16));
    cross->last = -1;
  }
}
SInt16 IsValueToken(SInt16 type) {
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask);
  return code != 0 && code != tComment && code != tModifier && code != tLabel && code != tNull ? 1 : 0;
}

SInt16 contentlen(SInt16* content) {
  SInt16 n = 0;
  if (content)
    while (content[n]) n++;
  return n;
}

// Whether a token of this code owns an operand record: a code of the
// operator or the function table; other codes own nothing here.
static bool OwnsOperandRecord(SInt16 code) {
  for (SInt16 row = 0; row < kOperatorCount; row++)
    if (opCodes[row] == code) return true;
  for (SInt16 row = 0; row < kFunctionCount; row++)
    if (funcCodes[row] == code) return true;
  return false;
}

void ReleaseTokenType(char* token, SInt16 type) {
  SInt16 code = static_cast<SInt16>(type & kTokenCodeMask & ~kCompoundAssignMark);
  if (code > pDistribute) code = static_cast<SInt16>(code - pDistribute);
  if (!token) return;
  switch (code) {
    case tLit:
    case tBrackLit:
    case tLabel:
      ExpFree(token);
      return;
    case tLitDirect:
    case tNumber:
    case tThis:
    case tOwner:
    case tComment:
    case tModifier:
    case tNull:
    case tTokenList:
      return;
    case tInline:
    case tInlineRef: {
      auto* inl = reinterpret_cast<InlineType*>(token);
      if (inl->entry) FreeEntry(inl->entry, 0);
      ReleaseTokenType(inl->name, inl->nameType);
      ExpFree(inl);
      return;
    }
    case tListGroup:
      FreeEntry(reinterpret_cast<EntryType*>(token), 1);
      return;
    default:
      break;
  }
  if (!OwnsOperandRecord(code)) return;
  // The record says how many operands it holds: an operator's its count,
  // a parameter list (a function call of any kind) every one to its end.
  auto* ops = reinterpret_cast<UnaryOpType*>(token);
  SInt16 n = RecordParameters(ops);
  for (SInt16 i = 0; i < n; i++) ReleaseTokenType(ops[i].only, ops[i].onlyType);
  ExpFree(token);
}

void FreeEntry(EntryType* entry, SInt16 freeName) {
  if (!entry) return;
  RefBatchScope batch;
  attribsGeneration++;
  InvalidateEntryReferencesInBatch(entry);
  if (entry->quickRef) entry->quickRef = nullptr;
  if (entry->listInfo) FreeListInfoForEntry(entry);
  if (entry->types) {
    SInt16 n = contentlen(entry->types);
    for (SInt16 i = 0; i < n; i++) ReleaseTokenType(entry->tokens[i], entry->types[i]);
    ExpFree(entry->types);
    entry->types = nullptr;
  }
  if (entry->tokens) ExpFree(entry->tokens);
  entry->tokens = nullptr;
  if (entry->attribs) {
    for (EntryType** a = entry->attribs; *a; a++) FreeEntry(*a, 1);
    ExpFree(entry->attribs);
    entry->attribs = nullptr;
  }
  if (freeName > 0 && entry->name) ExpFree(entry->name);
  if (freeName >= 0) ExpFree(entry);
}

void FreeListInfoForEntry(EntryType* entry) {
  ListInfoType* info = entry->listInfo;
  if (!info) return;
  if (info->differents > 0) {
    info->differents--;
    return;
  }
  RemoveListFromLists(entry);
  // The history and use-count buffers may be shared with linked lists;
  // each carries its share count behind its data.
  if (SInt16* last = info->last) {
    SInt16& shares = last[last[0] + 2];
    if (shares > 0) shares--;
    if (shares == 0) ExpFree(last);
  }
  // A mapping of -1 is a link still being made: it owns no buffer yet.
  UInt8* mapping = info->mapping;
  if (mapping && mapping != reinterpret_cast<UInt8*>(intptr_t{-1})) {
    UInt8& shares = mapping[info->size];
    if (shares > 0) shares--;
    if (shares == 0) ExpFree(mapping);
  }
  if (info->f_CopyMapping) ExpFree(info->f_CopyMapping);
  if (info->weights) ExpFree(info->weights);
  // Its markers would otherwise keep the entries they name referenced.
  ReleaseVersionMarkers(&info->vm);
  ExpFree(info);
  entry->listInfo = nullptr;
}
