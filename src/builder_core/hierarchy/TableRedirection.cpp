// Redirection into factor-table cells: the cell writes, reads and removals,
// the registered editors and grids, and the redirection entries.
#include "builder_core/hierarchy/TableRedirection.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "builder_core/hierarchy/BuilderCounters.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace {

// Keeps an object's attribute values in the cells of a factor table, under the path destination,
// object name, attribute name, cell name. A write made to one cell is copied to the other chosen
// cells, while removals walk the same path without creating any of it. Three lists hold the
// editors to tell about a new cell choice, the grids that can report the current one, and the
// counted hidden entries that stand for one attribute in one table. Editors' records are held as
// plain pointers, so a record must leave the lists before it is freed.
const char kCrossingValues[] = "CrossingValues";
// Cell name of the value HierGetWildAttrib finds or makes, filed beside the values of the named
// cells.
const char kWildcard[] = "_";
// The lozenge (Mac Roman) marks the entry as the builder's own.
const char kRedirectionName[] = "\xD7 %s for %s";

ZYMList redirectionProcs = nullptr;    // RedirectionProcRec
ZYMList redirectionServers = nullptr;  // RedirectionServerRec
ZYMList redirectionEntries = nullptr;  // RedirectEntryRec

// The element size counts only when the list is first made, so one list must get the same size on
// each call. Until then the list is null, which the walks below test for.
ZYMList Made(ZYMList* list, SInt16 size) {
  if (!*list) *list = InitZYMList(size, structure, 4);
  return *list;
}

template <typename T>
T* Item(ZYMList list, SInt16 i) {
  // The result points into the list's own storage, which is how changes to locked and valid stay.
  // T must be the type the list was made with, as nothing checks the cast.
  return static_cast<T*>(GetFromList(list, i));
}

// Two destinations are the same table; two nulls count as the same.
bool SameDest(EntryRef* a, EntryRef* b) {
  if (!a || !b) return a == b;
  return ReferenceSameEntry(a, b) != 0;
}

// The same redirection entry, also while its references are stale.
bool SameRedirection(EntryRef* a, EntryRef* b) {
  return a == b || (a && b && a->entry && a->entry == b->entry);
}

// The object's sub-attribute of the table (created with `make`).
EntryRef* ObjectInTable(EntryRef* ref, HierRec* hrec, bool make) {
  if (!ref || !hrec || !hrec->outputDest) return nullptr;
  char name[kEntryNameBufferSize];
  if (!GetEntryName(name, ref) || !name[0]) return nullptr;
  return make ? LocateOrCreateAttrib(hrec->outputDest, name) : LocateAttrib(hrec->outputDest, name);
}

EntryRef* AttribInTable(EntryRef* ref, const char* attrName, HierRec* hrec, bool make) {
  EntryRef* object = ObjectInTable(ref, hrec, make);
  if (!object || !attrName) return nullptr;
  return make ? LocateOrCreateAttrib(object, attrName) : LocateAttrib(object, attrName);
}

// The first name of chosen cell `i`.
const char* CellFirstName(HierRec* hrec, short i) {
  // A cell can have several consecutive names, but its values are filed under the first. With
  // start 4 and count 2, name 4 is used and name 5 is not.
  return HierCellName(hrec, Item<CrossingDestRec>(hrec->outputs, i)->start);
}

// The record takes ownership of both lists and its old ones are killed, so a caller must not pass
// lists that it or another record keeps. Nulls clear the choice.
void TakeLists(HierRec* hrec, ZYMList names, ZYMList cells) {
  if (hrec->outputNameList) KillList(hrec->outputNameList);
  if (hrec->outputs) KillList(hrec->outputs);
  hrec->outputNameList = names;
  hrec->outputs = cells;
}

// Matches on attribute name, object and table, not on the record itself, so two editors with
// different records for one table share a redirection. The table is read through the stored
// record, which must therefore still be alive.
SInt16 FindRedirection(EntryRef* ref, const char* attrName, HierRec* hrec, bool validOnly) {
  if (!redirectionEntries || !ref || !attrName) return -1;
  for (SInt16 i = 0; i < redirectionEntries->count; i++) {
    auto* r = Item<RedirectEntryRec>(redirectionEntries, i);
    if (validOnly && !r->valid) continue;
    if (stricmp_2(r->attrName, attrName) != 0 || !ReferenceSameEntry(r->ref, ref)) continue;
    if (!SameDest(r->hrec ? r->hrec->outputDest : nullptr, hrec ? hrec->outputDest : nullptr)) continue;
    return i;
  }
  return -1;
}

SInt16 FindRedirectionEntry(EntryRef* redirected) {
  if (!redirectionEntries || !redirected) return -1;
  for (SInt16 i = 0; i < redirectionEntries->count; i++)
    if (SameRedirection(Item<RedirectEntryRec>(redirectionEntries, i)->attrib, redirected)) return i;
  return -1;
}

}  // namespace

// When no link of this kind is found, or it has no cell values, the record ends up without a
// destination and HierWritingToDefault becomes true.
void UpdateRedirectionEntry(HierRec* hrec, short type) {
  if (!hrec) return;
  HierLink* link = HierObjectOfType(hrec, type);
  if (!link) link = HierOwnerOfType(hrec, type);
  EntryRef* dest = link ? LocateAttrib(link->ref, kCrossingValues) : nullptr;
  // The new share is taken before the old one is given back, since both may be the same entry.
  if (dest) UntrashRef(dest);
  if (hrec->outputDest) TrashRef(hrec->outputDest);
  hrec->outputDest = dest;
}

short HierWritingToDefault(HierRec* hrec) { return !hrec || !hrec->outputDest; }

short HierWritingToGrid(HierRec* hrec) { return hrec && hrec->outputDest && HierCellCount(hrec) > 0; }

// The new value is already in `wroteTo`; this spreads it to the other places it belongs. With
// three chosen cells and `wroteTo` being the first, the other two are overwritten and ForEach runs
// twice.
void EndWriteHierAttrib(EntryRef* wroteTo, EntryRef* ref, const char* attrName, HierRec* hrec,
                        void (*ForEach)(EntryRef* cell)) {
  if (!hrec || !hrec->outputDest || !wroteTo || !ref || !attrName) return;
  const short cells = HierCellCount(hrec);
  // A table is set but no cell is chosen, so the value goes to the object's own attribute, and
  // ForEach is not called for it.
  if (cells == 0) {
    EntryRef* own = LocateOrCreateAttrib(ref, attrName);
    if (own && !ReferenceSameEntry(own, wroteTo)) CopyEntry(own, wroteTo);
    return;
  }
  EntryRef* attr = AttribInTable(ref, attrName, hrec, true);
  if (!attr) return;
  for (short i = 0; i < cells; i++) {
    const char* name = CellFirstName(hrec, i);
    EntryRef* cell = name ? LocateOrCreateAttrib(attr, name) : nullptr;
    if (!cell || ReferenceSameEntry(cell, wroteTo)) continue;
    CopyEntry(cell, wroteTo);
    if (ForEach) ForEach(cell);
  }
}

// With `make` the missing levels of the path are created down to the wildcard; without it the
// first missing level ends the lookup with null.
EntryRef* HierGetWildAttrib(EntryRef* ref, const char* attrName, HierRec* hrec, short make) {
  EntryRef* attr = AttribInTable(ref, attrName, hrec, make != 0);
  if (!attr) return nullptr;
  return make ? LocateOrCreateAttrib(attr, kWildcard) : LocateAttrib(attr, kWildcard);
}

EntryRef* GetIndexedTableAttribValue(EntryRef* ref, const char* attrName, HierRec* hrec, short index) {
  EntryRef* attr = AttribInTable(ref, attrName, hrec, false);
  return attr ? LocateIndexedAttrib(attr, index) : nullptr;
}

short GetIndexedTableAttrib(EntryRef* ref, HierRec* hrec, short index, char* attrName) {
  EntryRef* object = ObjectInTable(ref, hrec, false);
  EntryRef* attr = object ? LocateIndexedAttrib(object, index) : nullptr;
  if (!attr) return 0;
  GetEntryName(attrName, attr);
  return 1;
}

short HierAnySpecific(EntryRef* ref, const char* attrName, HierRec* hrec) {
  const short cells = HierCellCount(hrec);
  if (cells == 0) return 1;
  EntryRef* attr = AttribInTable(ref, attrName, hrec, false);
  for (short i = 0; attr && i < cells; i++) {
    const char* name = CellFirstName(hrec, i);
    if (name && LocateAttrib(attr, name)) return 1;
  }
  return 0;
}

void HierRemoveSpecific(EntryRef* ref, const char* attrName, HierRec* hrec) {
  if (!ref) return;
  const short cells = HierCellCount(hrec);
  if (cells == 0 || !hrec->outputDest) {
    if (attrName) KillAttribType(ref, attrName);
    return;
  }
  char name[kEntryNameBufferSize];
  if (!GetEntryName(name, ref) || !name[0]) return;
  // Without an attribute name the object's whole branch of the table goes, including values of
  // cells that are not chosen.
  if (!attrName) {
    KillAttribType(hrec->outputDest, name);
    return;
  }
  EntryRef* attr = AttribInTable(ref, attrName, hrec, false);
  for (short i = 0; attr && i < cells; i++) {
    const char* cell = CellFirstName(hrec, i);
    if (cell) KillAttribType(attr, cell);
  }
}

void HierDismissSubref(EntryRef* owner, EntryRef* ref) {
  EntryRef* values = owner ? LocateAttrib(owner, kCrossingValues) : nullptr;
  char name[kEntryNameBufferSize];
  if (!values || !ref || !GetEntryName(name, ref) || !name[0]) return;
  KillAttribType(values, name);
}

// A record is registered once; a second call with it changes nothing. With `check`, the first grid
// of the same table that has a procedure is asked for its current choice, and if it answers, the
// record takes over the two lists it filled in.
void InstallRedirectionProc(HierRec* hrec, RedirectionProc Proc, LogicalAddress data, short check) {
  if (!hrec) return;
  ZYMList procs = Made(&redirectionProcs, sizeof(RedirectionProcRec));
  for (SInt16 i = 0; i < procs->count; i++)
    if (Item<RedirectionProcRec>(procs, i)->hrec == hrec) return;
  RedirectionProcRec rec{hrec, data, Proc};
  AddToZYMList(procs, &rec, 0);
  if (!check || !hrec->outputDest || !redirectionServers) return;
  for (SInt16 i = 0; i < redirectionServers->count; i++) {
    // Copied out of the list, because the grid's procedure may change the list while it runs.
    RedirectionServerRec server = *Item<RedirectionServerRec>(redirectionServers, i);
    if (!SameDest(server.ref, hrec->outputDest) || !server.Proc) continue;
    ZYMList names = nullptr, cells = nullptr;
    if (server.Proc(server.ref, server.data, &names, &cells)) TakeLists(hrec, names, cells);
    return;
  }
}

void RemoveRedirectionProc(HierRec* hrec) {
  if (!redirectionProcs) return;
  for (SInt16 i = 0; i < redirectionProcs->count; i++)
    if (Item<RedirectionProcRec>(redirectionProcs, i)->hrec == hrec) {
      RemoveListItem(redirectionProcs, i);
      return;
    }
}

void HierInstallOutputDestServer(EntryRef* outputDest, OutputDestProc Proc, LogicalAddress data, SInt32 tag) {
  if (!outputDest) return;
  UntrashRef(outputDest);
  RedirectionServerRec rec{outputDest, data, Proc, tag};
  AddToZYMList(Made(&redirectionServers, sizeof(RedirectionServerRec)), &rec, 0);
}

void RemoveOutputDestServer(SInt32 tag) {
  if (!redirectionServers) return;
  for (SInt16 i = 0; i < redirectionServers->count; i++) {
    auto* rec = Item<RedirectionServerRec>(redirectionServers, i);
    if (rec->tag != tag) continue;
    TrashRef(rec->ref);
    RemoveListItem(redirectionServers, i);
    return;
  }
}

void RedirectTableSetting(EntryRef* dest, ZYMList destRecs, ZYMList destNameList) {
  if (!redirectionProcs || !dest) return;
  // A procedure may register or remove editors; walk a snapshot.
  const SInt16 n = redirectionProcs->count;
  std::vector<RedirectionProcRec> procs;
  for (SInt16 i = 0; i < n; i++) procs.push_back(*Item<RedirectionProcRec>(redirectionProcs, i));
  for (const RedirectionProcRec& rec : procs) {
    HierRec* hrec = rec.hrec;
    if (!hrec || !hrec->outputDest || !SameDest(hrec->outputDest, dest)) continue;
    // Each record gets its own duplicates, because the next TakeLists on it kills them. Null lists
    // clear the cell choice.
    TakeLists(hrec, destNameList ? DuplicateList(destNameList) : nullptr, destRecs ? DuplicateList(destRecs) : nullptr);
    if (rec.Proc) rec.Proc(rec.data, hrec);
  }
}

// Each successful call needs one matching FreeRedirectionEntry. Two calls for the same attribute
// give one hidden entry with `locked` at 2; the first free leaves 1 and keeps it, the second
// reaches 0 and removes it.
EntryRef* MakeRedirectionEntry(EntryRef* ref, const char* attrName, HierRec* hrec) {
  if (!ref || !attrName) return nullptr;
  const SInt16 found = FindRedirection(ref, attrName, hrec, true);
  if (found >= 0) {
    auto* rec = Item<RedirectEntryRec>(redirectionEntries, found);
    rec->locked++;
    return rec->attrib;
  }
  char object[kEntryNameBufferSize];
  if (!GetEntryName(object, ref)) return nullptr;
  char name[600];
  std::snprintf(name, sizeof name, kRedirectionName, attrName, object);
  EntryRef* hidden = MakeHiddenEntry(name);
  if (!hidden) return nullptr;
  UntrashRef(ref);
  UntrashRef(hidden);
  RedirectEntryRec rec{};
  rec.ref = ref;
  std::snprintf(rec.attrName, sizeof rec.attrName, "%s", attrName);
  rec.attrib = hidden;
  rec.hrec = hrec;
  rec.valid = 1;
  rec.locked = 1;
  AddToZYMList(Made(&redirectionEntries, sizeof(RedirectEntryRec)), &rec, 0);
  return hidden;
}

// The record stays in the list with `valid` at 0, so its holders can still give it back, while the
// next MakeRedirectionEntry builds a fresh one.
void InvalidateRedirection(EntryRef* ref, const char* attrName, HierRec* hrec) {
  const SInt16 found = FindRedirection(ref, attrName, hrec, true);
  if (found < 0) return;
  auto* rec = Item<RedirectEntryRec>(redirectionEntries, found);
  rec->valid = 0;
  if (rec->attrib && rec->attrib->entry) InvalidateEntryReferences(rec->attrib->entry);
}

void FreeRedirectionEntry(EntryRef* redirected) {
  const SInt16 found = FindRedirectionEntry(redirected);
  if (found < 0) {
    AssertFailure("FALSE", __LINE__, "SBxHierarchy");
    return;
  }
  auto* rec = Item<RedirectEntryRec>(redirectionEntries, found);
  if (--rec->locked > 0) return;
  TrashRef(rec->attrib);
  TrashRef(rec->ref);
  RemoveListItem(redirectionEntries, found);
}

// For an entry that is no redirection the answer is null, `hrec` is cleared and `attrName` is left
// alone. The object returned is borrowed from the list, and the buffer at `attrName` must be as
// large as the record's own.
EntryRef* IsRedirectionEntry(EntryRef* ref, char* attrName, HierRec** hrec) {
  if (hrec) *hrec = nullptr;
  const SInt16 found = FindRedirectionEntry(ref);
  if (found < 0) return nullptr;
  auto* rec = Item<RedirectEntryRec>(redirectionEntries, found);
  if (attrName) std::strcpy(attrName, rec->attrName);
  if (hrec) *hrec = rec->hrec;
  return rec->ref;
}

SInt32 CountRedirects() { return redirectionEntries ? redirectionEntries->count : 0; }
