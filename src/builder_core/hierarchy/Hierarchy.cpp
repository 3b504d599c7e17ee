// Object hierarchies: building, revising, copying and freeing paths, and
// the lookup of an attribute's value on a path.
#include "builder_core/hierarchy/Hierarchy.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "builder_core/entry/BuilderWindowHooks.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/hierarchy/BuilderCounters.h"
#include "builder_core/tree/LinkCheck.h"
#include "builder_core/tree/ObjectLists.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "script/edit/EditInterface.h"
#include "script/read/ChangeRecording.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// Expressions longer than this compare by their first 2000 characters.
constexpr short kValueCompareLength = 2000;

// Builds the owner chain of `entry`, following `old` (the previous chain at
// the same depth) where it still holds. An owner already on the chain (or
// the object itself) is passed over, so a stored loop ends the chain.
HierLink* BuildOwnerChain(EntryRef* entry, HierLink* old, bool moveTableData, VersionMarker** vm) {
  HierLink* head = nullptr;
  HierLink* tail = nullptr;
  // Holds the object and the owners linked so far. If A is owned by B and B by A, the chain of A
  // is just B, because A is already here.
  std::vector<EntryRef*> path{entry};
  auto onPath = [&](EntryRef* r) {
    for (EntryRef* p : path)
      if (ReferenceSameEntry(p, r)) return true;
    return false;
  };
  while (entry) {
    EntryRef* links = LocateDataAttrib(entry, BuilderString(_str_LINKS));
    short count = 0;
    TokenValue* owners = links ? GetBuilderRefsWithVersions(links, &count, vm) : nullptr;
    if (!owners || count == 0) {
      // The climb ends here, so the place where an owner would be listed is recorded in `vm`: the
      // links attribute, or the entry itself when it has none.
      DoAppendOneVersion(vm, links ? links : entry);
      FreeToks(owners, count);
      break;
    }
    // The first pass looks for the owner that the old chain had at this depth, the second takes
    // the first usable one. With owners B and C and an old link to C, C is chosen; without an old
    // link, B.
    EntryRef* chosen = nullptr;
    for (short i = 0; i < count && old && !chosen; i++)
      if (owners[i].result.ref && ReferenceSameEntry(owners[i].result.ref, old->ref) && !onPath(owners[i].result.ref))
        chosen = owners[i].result.ref;
    for (short i = 0; i < count && !chosen; i++)
      if (owners[i].result.ref && !onPath(owners[i].result.ref)) chosen = owners[i].result.ref;
    if (!chosen) {
      FreeToks(owners, count);
      break;
    }
    // The link takes its own share of `chosen` before the tokens that named it are freed.
    HierLink* link = NewHierLink(chosen, 0);
    FreeToks(owners, count);
    if (old && ReferenceSameEntry(old->ref, chosen) && old->tableData) {
      // A moved table is cleared from the old link, or freeing the old chain afterwards would free
      // the table the new link now holds. When the old chain stays in use, the new link gets a
      // duplicate.
      if (moveTableData) {
        link->tableData = old->tableData;
        old->tableData = nullptr;
      } else {
        link->tableData = builderWindowHooks.DuplicateTableData(old->tableData);
      }
    }
    if (tail)
      tail->next = link;
    else
      head = link;
    tail = link;
    path.push_back(link->ref);
    entry = link->ref;
    old = old ? old->next : nullptr;
  }
  return head;
}

// Scratch state of one collection of direct sub-objects.
struct Collection {
  EntryRef* target;
  bool targetIsStimulus;
  char targetType[64];
  // Set when the target itself turns up as a direct sub-object, so that nothing belongs between
  // the two.
  bool reached;
  std::vector<EntryRef*> found;
};
// The callbacks given to CheckAllLinks have no argument for caller data, so they find their
// collection here. CollectSubObjects saves and restores it, which lets one collection run inside
// another.
Collection* collecting = nullptr;

short PassFactor(EntryRef*, EntryRef*, short, char*, VersionMarker**) { return 1; }

short CollectSubObject(EntryRef*, EntryRef* item, short, char* itemType, VersionMarker**) {
  Collection& c = *collecting;
  // Stimuli are dropped before the target test, so an item typed as a stimulus never sets
  // `reached`, even if it is the target.
  if (itemType && stricmp_2(itemType, BuilderString(_str_STIMULUS)) == 0) return 1;
  if (itemType && stricmp_2(itemType, BuilderString(_str_EVENT)) == 0 && !c.targetIsStimulus) return 1;
  if (c.reached) return 1;
  if (c.target && ReferenceSameEntry(item, c.target)) {
    c.reached = true;
    return 1;
  }
  // With a target, an item is kept just when the target is in the list of objects of the target's
  // type under that item.
  if (c.target) {
    char plural[300];
    GetPluralType(plural, c.targetType);
    short n = 0;
    EntryRef** below = GetObjectList(plural, c.targetType, item, &n, 0);
    bool leads = false;
    for (short i = 0; i < n && !leads; i++) leads = ReferenceSameEntry(below[i], c.target) != 0;
    FreeObjectList(below, n);
    if (!leads) return 1;
  }
  // This share outlives the walk and belongs to the caller of CollectSubObjects.
  UntrashRef(item);
  c.found.push_back(item);
  return 1;
}

// The direct sub-objects of `entry` toward `target` (may be null), each
// holding one share the caller gives back.
std::vector<EntryRef*> CollectSubObjects(EntryRef* entry, EntryRef* target) {
  Collection c{target, false, {0}, false, {}};
  if (target) {
    char* type = nullptr;
    GetCheckLevel(target, &type);
    if (!type) return {};
    std::snprintf(c.targetType, sizeof c.targetType, "%s", type);
    c.targetIsStimulus = stricmp_2(c.targetType, BuilderString(_str_STIMULUS)) == 0;
  }
  char* word = nullptr;
  const short level = GetCheckLevel(entry, &word);
  if (level == 0) return {};
  char type[64];
  std::snprintf(type, sizeof type, "%s", word);
  Collection* outer = collecting;
  collecting = &c;
  // Link checking is off during the walk, and the caller's setting is put back afterwards.
  const short savedCheck = check_object_links;
  check_object_links = 0;
  CheckAllLinks(entry, level, type, CollectSubObject, PassFactor, nullptr);
  check_object_links = savedCheck;
  collecting = outer;
  // The target lies directly below `entry`, so items found before it are given back and the result
  // is empty. ReviseFrom then ends the chain at `entry`.
  if (c.reached) {
    for (EntryRef* r : c.found) TrashRef(r);
    c.found.clear();
  }
  return c.found;
}

// Revises the chain from `link` on toward `target`: each successor is kept
// while it is one of its predecessor's sub-objects, else replaced by the
// first one. A sub-object already on the chain is passed over.
void ReviseFrom(HierLink* head, HierLink* link, EntryRef* target) {
  while (link) {
    std::vector<EntryRef*> subs = CollectSubObjects(link->ref, target);
    std::vector<EntryRef*> usable;
    for (EntryRef* s : subs) {
      bool before = false;
      // Looks from the head through `link` itself but stops before its successor; otherwise the
      // present successor would count as a repeat and could never be kept.
      for (HierLink* l = head; l && l != link->next; l = l->next) before = before || ReferenceSameEntry(l->ref, s);
      if (!before) usable.push_back(s);
    }
    HierLink* next = link->next;
    bool kept = false;
    for (EntryRef* s : usable) kept = kept || (next && ReferenceSameEntry(next->ref, s));
    // Links below a replaced successor were chosen under it, so they go too. In A, B, C, if A now
    // has just D and E, B and C are freed, D is linked, and the next round continues from D.
    if (!kept) {
      FreeHierLinks(link->next);
      link->next = usable.empty() ? nullptr : NewHierLink(usable.front(), 0);
    }
    // A new link has taken its own share by now, so the shares of the collection can be given
    // back.
    for (EntryRef* s : subs) TrashRef(s);
    link = link->next;
  }
}

HierRec* NewHierRec() {
  auto* rec = reinterpret_cast<HierRec*>(Malloc(sizeof(HierRec)));
  if (!rec) return nullptr;
  // The zeroed pointers matter: SetDestination tests the old lists and destination before
  // releasing them.
  std::memset(rec, 0, sizeof(HierRec));
  hierRecCount++;
  return rec;
}

// The record takes over both lists but takes its own share of `dest`. The lists must not be the
// ones the record already holds, since those are killed first; callers pass duplicates or null.
void SetDestination(HierRec* rec, ZYMList cells, ZYMList names, EntryRef* dest) {
  if (rec->outputs) KillList(rec->outputs);
  if (rec->outputNameList) KillList(rec->outputNameList);
  // Taking the new share before giving back the old one keeps the entry held when `dest` is the
  // present destination.
  if (dest) UntrashRef(dest);
  if (rec->outputDest) TrashRef(rec->outputDest);
  rec->outputs = cells;
  rec->outputNameList = names;
  rec->outputDest = dest;
}

// Places the lookup makes while reading are not edits: they neither mark
// the script changed nor join the open undo step.
struct QuietEdits {
  // Recording is saved before the constructor clears it, and the dirty switch is a counter, so
  // these scopes can nest.
  SInt16 savedRecording = changeRecordingOn;
  QuietEdits() {
    disableConfigDirty++;
    changeRecordingOn = 0;
  }
  ~QuietEdits() {
    changeRecordingOn = savedRecording;
    disableConfigDirty--;
  }
};

// The agreed value of the chosen cells; false when two cells disagree.
bool CellConsensus(HierRec* hrec, EntryRef* attr, VersionMarker** vm, EntryRef** agreed, bool* incomplete) {
  *agreed = nullptr;
  const short cells = HierCellCount(hrec);
  for (short i = 0; i < cells; i++) {
    auto* cell = static_cast<CrossingDestRec*>(GetFromList(hrec->outputs, i));
    const short start = cell->start, count = cell->count;
    EntryRef* value = nullptr;
    // A cell covers a run of names, and the first one present under `attr` gives its value: start
    // 2 and count 3 try names 2, 3 and 4. A cell without a value sets `incomplete`, and the scan
    // goes on.
    for (short k = start; k < start + count && !value; k++) {
      const char* name = HierCellName(hrec, k);
      value = name ? LocateAttrib(attr, name) : nullptr;
      DoAppendOneVersion(vm, value ? value : attr);
    }
    if (!value) {
      *incomplete = true;
    } else if (!*agreed) {
      *agreed = value;
    } else if (!SameHierValues(*agreed, value)) {
      return false;
    }
  }
  return true;
}

}  // namespace

HierLink* NewHierLink(EntryRef* ref, short level) {
  auto* link = reinterpret_cast<HierLink*>(Malloc(sizeof(HierLink)));
  if (!link) return nullptr;
  UntrashRef(ref);
  link->ref = ref;
  // Keeps the icon ID without the file half, so HierOwnerOfType and HierObjectOfType compare icon
  // IDs.
  link->type = GetIconNumber(ref, nullptr) & 0xFFFF;
  link->level = level;
  link->tableData = nullptr;
  link->next = nullptr;
  hierLinkCount++;
  return link;
}

// Gives back the share and table data of each link. The caller's pointer is stale afterwards.
void FreeHierLinks(HierLink* chain) {
  while (chain) {
    HierLink* next = chain->next;
    TrashRef(chain->ref);
    builderWindowHooks.FreeTableData(chain->tableData);
    Free(chain);
    hierLinkCount--;
    chain = next;
  }
}

// Copies take their own shares but get no table data. If memory runs out, the result is the part
// copied so far.
HierLink* CopyHierLinks(HierLink* chain) {
  HierLink* head = nullptr;
  HierLink* tail = nullptr;
  for (HierLink* l = chain; l; l = l->next) {
    auto* copy = reinterpret_cast<HierLink*>(Malloc(sizeof(HierLink)));
    if (!copy) break;
    UntrashRef(l->ref);
    *copy = {l->ref, l->type, l->level, nullptr, nullptr};
    hierLinkCount++;
    if (tail)
      tail->next = copy;
    else
      head = copy;
    tail = copy;
  }
  return head;
}

// Relinks in place: A, B, C becomes C, B, A, and the caller's old pointer now names the last link.
HierLink* ReverseHierLinks(HierLink* chain) {
  HierLink* reversed = nullptr;
  while (chain) {
    HierLink* next = chain->next;
    chain->next = reversed;
    reversed = chain;
    chain = next;
  }
  return reversed;
}

HierRec* GetHierarchy(EntryRef* ref, HierRec* hrec, short toss, VersionMarker** vm) {
  return GetHierarchyWithDest(ref, hrec, toss, vm, nullptr, nullptr, nullptr);
}

// With `toss` and a record, that record is revised and returned; otherwise a new one is built,
// `hrec` stays the caller's, and its destination lists are duplicated. A null `ref` returns before
// anything is touched.
HierRec* GetHierarchyWithDest(EntryRef* ref, HierRec* hrec, short toss, VersionMarker** vm, ZYMList destRecs,
                              ZYMList destNameList, EntryRef* dest) {
  if (!ref) return nullptr;
  const bool inPlace = toss && hrec;
  HierRec* rec = inPlace ? hrec : NewHierRec();
  if (!rec) return nullptr;
  if (!inPlace && hrec)
    SetDestination(rec, hrec->outputs ? DuplicateList(hrec->outputs) : nullptr,
                   hrec->outputNameList ? DuplicateList(hrec->outputNameList) : nullptr, hrec->outputDest);

  HierLink* oldUp = hrec ? hrec->up : nullptr;
  HierLink* up = BuildOwnerChain(ref, oldUp, inPlace, vm);
  // Freed after the new chain is built, because building reads the old owners and takes over their
  // table data.
  if (inPlace) FreeHierLinks(oldUp);
  rec->up = up;

  if (inPlace && rec->down && ReferenceSameEntry(rec->down->ref, ref)) {
    // the object's link and its chosen sub-objects are kept
  } else {
    if (inPlace) FreeHierLinks(rec->down);
    rec->down = NewHierLink(ref, 0);
  }
  ReviseFrom(rec->down, rec->down, nullptr);

  // Without `dest` the lists passed in are ignored and not taken over, and the record keeps the
  // destination it had.
  if (dest) SetDestination(rec, destRecs, destNameList, dest);
  return rec;
}

void TossHierarchy(HierRec* hrec) {
  if (!hrec) return;
  FreeHierLinks(hrec->up);
  FreeHierLinks(hrec->down);
  SetDestination(hrec, nullptr, nullptr, nullptr);
  Free(hrec);
  hierRecCount--;
}

// With `ref`, the new record has `ref` in front of a copy of the owners and no down chain: owners
// B, A become C, B, A for C. Without it, both chains are copied.
HierRec* ExtendHier(EntryRef* ref, HierRec* hrec) {
  if (!hrec) return nullptr;
  HierRec* rec = NewHierRec();
  if (!rec) return nullptr;
  if (ref) {
    rec->up = NewHierLink(ref, 0);
    if (rec->up) rec->up->next = CopyHierLinks(hrec->up);
  } else {
    rec->up = CopyHierLinks(hrec->up);
    rec->down = CopyHierLinks(hrec->down);
  }
  SetDestination(rec, hrec->outputs ? DuplicateList(hrec->outputs) : nullptr,
                 hrec->outputNameList ? DuplicateList(hrec->outputNameList) : nullptr, hrec->outputDest);
  return rec;
}

// Compares the owner chains link by link, including their length; the down chains and destinations
// don't count.
short SameHierarchies(HierRec* a, HierRec* b) {
  if (!a || !b) return a == b;
  HierLink* x = a->up;
  HierLink* y = b->up;
  for (; x && y; x = x->next, y = y->next)
    if (!ReferenceSameEntry(x->ref, y->ref)) return 0;
  return x == nullptr && y == nullptr;
}

// Owner chains run from the nearest owner outward, while ReviseFrom walks downward, so the chain
// is turned round and back. Callers must go on with the returned pointer, as the old head may have
// moved or been freed.
HierLink* ForwardReviseHierLink(HierLink* up, EntryRef* target) {
  if (!up) return nullptr;
  HierLink* top = ReverseHierLinks(up);
  ReviseFrom(top, top, target);
  return ReverseHierLinks(top);
}

HierLink* HierOwnerOfType(HierRec* hrec, SInt32 type) {
  for (HierLink* l = hrec ? hrec->up : nullptr; l; l = l->next)
    if (l->type == type) return l;
  return nullptr;
}

HierLink* HierObjectOfType(HierRec* hrec, SInt32 type) {
  return hrec && hrec->down && hrec->down->type == type ? hrec->down : nullptr;
}

HierLink* HierTableInPath(HierRec* hrec) {
  if (HierLink* own = HierObjectOfType(hrec, hier_TableTemplate)) return own;
  return HierOwnerOfType(hrec, hier_TableTemplate);
}

// Gives 0 unless both lists exist, so a positive count means that cells and names can both be
// read.
short HierCellCount(HierRec* hrec) {
  return hrec && hrec->outputs && hrec->outputNameList ? hrec->outputs->count : 0;
}

const char* HierCellName(HierRec* hrec, short index) {
  if (!hrec || !hrec->outputNameList || index < 0 || index >= hrec->outputNameList->count) return nullptr;
  // The text starts one byte into the list element.
  return static_cast<const char*>(GetFromList(hrec->outputNameList, index)) + 1;
}

short SameHierValues(EntryRef* a, EntryRef* b) {
  const SInt16 n = CountExpressions(a);
  if (n != CountExpressions(b)) return 0;
  std::vector<char> x(kValueCompareLength + 1), y(kValueCompareLength + 1);
  for (SInt16 i = 0; i < n; i++) {
    // Both buffers are emptied first, so text from the previous expression can't decide this
    // comparison.
    x[0] = y[0] = 0;
    GetOrSetExpression(a, i, x.data(), kValueCompareLength + 1, 1);
    GetOrSetExpression(b, i, y.data(), kValueCompareLength + 1, 1);
    if (stricmp_2(x.data(), y.data()) != 0) return 0;
  }
  return 1;
}

// Reads go from the most specific place outward: the chosen cells in the destination entry, that
// attribute's "_" entry, the object's own attribute, then its owners from the nearest up. Places
// that were searched in vain are recorded in `vm` along the way, so that a value appearing there
// can be noticed. A null result with HIER_VARIOUS means that differing values were found.
EntryRef* LocateHierAttrib(EntryRef* ref, const char* attrName, HierRec* hrec, short flags, short* out_flags,
                           VersionMarker** vm) {
  short out = 0;
  auto done = [&](EntryRef* result) {
    if (out_flags) *out_flags = out;
    return result;
  };
  if (!ref || !attrName) return done(nullptr);
  if (hrec && hrec->outputDest) out |= HIER_NON_DEFAULT;

  EntryRef* candidate = nullptr;
  EntryRef* agreed = nullptr;
  bool incomplete = false;
  const bool writing = (flags & HIER_WRITE) != 0;
  const short cells = HierCellCount(hrec);
  if (!(flags & HIER_NO_REDIRECT) && hrec && hrec->outputDest && cells > 0) {
    char name[kEntryNameBufferSize];
    GetEntryName(name, ref);
    EntryRef* objAttr = nullptr;
    EntryRef* attr = nullptr;
    if (writing) {
      objAttr = LocateOrCreateAttrib(hrec->outputDest, name);
      attr = objAttr ? LocateOrCreateAttrib(objAttr, attrName) : nullptr;
    } else {
      objAttr = LocateAttrib(hrec->outputDest, name);
      if (!objAttr) {
        // A read may have to create the object's place in the destination, and the guard keeps
        // that from counting as a user's edit.
        QuietEdits quiet;
        objAttr = LocateOrCreateAttrib(hrec->outputDest, name);
      }
      attr = objAttr ? LocateAttrib(objAttr, attrName) : nullptr;
      if (!attr) DoAppendOneVersion(vm, objAttr ? objAttr : hrec->outputDest);
    }
    if (attr) {
      out |= HIER_REDIRECTED;
      if (cells > 1) out |= HIER_MULT_REDIRECT;
      if (writing) {
        // A write goes to the first name of the first cell, even when several cells are chosen.
        auto* first = static_cast<CrossingDestRec*>(GetFromList(hrec->outputs, 0));
        const char* cellName = HierCellName(hrec, first->start);
        if (!cellName) return done(nullptr);
        // The writer starts from the value the user saw, so find it before
        // the cell exists.
        EntryRef* effect = LocateHierAttrib(ref, attrName, hrec, 0, nullptr, nullptr);
        EntryRef* cell = LocateOrCreateAttrib(attr, cellName);
        // The cell starts as a copy of the value in effect, unless the lookup already ended at
        // this very cell.
        if (cell && effect && !ReferenceSameEntry(effect, cell)) CopyEntry(cell, effect);
        return done(cell);
      }
      if (!CellConsensus(hrec, attr, vm, &agreed, &incomplete)) {
        out |= HIER_VARIOUS;
        return done(nullptr);
      }
      if (!incomplete) return done(agreed);
      // Some cells have no value of their own, so "_" stands in for them; if it is missing too,
      // the search goes on at the object itself.
      candidate = LocateAttrib(attr, "_");
    } else {
      incomplete = true;
    }
  }

  if (!candidate) {
    candidate = LocateAttrib(ref, attrName);
    // An inherited value gives way when the object gets its own.
    if (!candidate) DoAppendOneVersion(vm, ref);
    // Writing skips the owners, so an edit doesn't change a value that other objects inherit.
    // HIER_INHERITED is set when the owners are searched, even if none has the attribute.
    if (!candidate && !(flags & (HIER_WRITE | HIER_NO_INHERIT))) {
      out |= HIER_INHERITED;
      for (HierLink* l = hrec ? hrec->up : nullptr; l && !candidate; l = l->next) {
        candidate = LocateAttrib(l->ref, attrName);
        if (!candidate) DoAppendOneVersion(vm, l->ref);
      }
    }
  }
  if (writing && !candidate) return done(LocateOrCreateAttrib(ref, attrName));

  // Cells without a value take the fallback, which must then match what the other cells agreed on.
  // If one cell says 5 and another has none, a fallback of 5 is returned, while 7 gives null with
  // HIER_VARIOUS.
  if (!candidate || (incomplete && agreed && !SameHierValues(agreed, candidate))) {
    if (candidate) {
      DoAppendOneVersion(vm, candidate);
      out |= HIER_VARIOUS;
    } else {
      DoAppendOneVersion(vm, ref);
    }
    return done(nullptr);
  }
  DoAppendOneVersion(vm, candidate);
  return done(candidate);
}

// The caller owns one share of each entry returned and must give it back with TrashRef.
std::vector<EntryRef*> HierSubObjects(EntryRef* entry, EntryRef* target) { return CollectSubObjects(entry, target); }

// `head` must be the first link of the chain that holds `link`, or repeats above `link` go unseen.
// A null `link` changes nothing.
void ReviseHierLinksBelow(HierLink* head, HierLink* link) { ReviseFrom(head, link, nullptr); }
