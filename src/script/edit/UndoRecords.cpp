// Undoing change records: simplifying a record before its replay, replaying
// its entries from the last to the first against the script as it stands,
// handing a closed record to its enclosing one, and releasing records.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryIndex.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"

namespace {

char* DuplicateProc(char* text, EntryType*) { return DuplicateString(text); }

bool IsSep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r'; }

// A recorded text goes back to the zone that holds it: the script's,
// whichever zone is current when the record is released.
void FreeText(Ptr text) {
  if (!text) return;
  ExpZoneRec* zone = currentScript ? currentScript->zone : nullptr;
  if (zone && ExpZoneContains(zone, text))
    ExpZoneFree(zone, text);
  else
    ExpFree(text);
}

bool IsWholeDefinition(SInt16 type) {
  return type == changeAddAttrib || type == changeDelAttrib || type == changeAllExpressions;
}

// Gives back the entry's owner count and releases what it holds.
void ForgetOneChange(ChangeRecord* rec) {
  if (rec->addr.from) TrashRef(rec->addr.from);
  rec->addr.from = nullptr;
  switch (rec->type) {
    case changeSetTok:
    case changeKillTok:
      if (rec->data) ReleaseTokenType(rec->data, rec->info);
      break;
    case changeRenameEntry:
    case changeKillExpr:
    case changeKillEntry:
    case changeAddAttrib:
    case changeDelAttrib:
    case changeExpression:
    case changeSetOp:
    case changeAllExpressions:
      FreeText(rec->data);
      break;
    default:
      break;
  }
  rec->data = nullptr;
  FreeText(rec->place);
  rec->place = nullptr;
}

ChangeRecord* Item(ZYMList list, SInt16 i) { return static_cast<ChangeRecord*>(GetFromList(list, i)); }

// The top entry's name that a recorded place begins with.
std::string PlaceTopName(const char* place) {
  const char* cr = std::strchr(place, '\r');
  return cr ? std::string(place, cr) : std::string(place);
}

// The inline entry held by expression `n` (from 0) of `node`'s entry, as a
// reference; null when that expression is no inline entry.
EntryRef* InlineAt(EntryRef* node, long n) {
  EntryType* entry = node->entry;
  SInt16 i = 0;
  for (long seen = -1; entry->types && entry->types[i]; i++)
    if (IsValueToken(entry->types[i]) && ++seen == n) break;
  if (!entry->types || !entry->types[i]) return nullptr;
  const SInt16 code = static_cast<SInt16>(entry->types[i] & kTokenCodeMask);
  if (code != tInline && code != tInlineRef) return nullptr;
  auto* inl = reinterpret_cast<InlineType*>(entry->tokens[i]);
  if (!inl || !inl->entry) return nullptr;
  // The value lookup makes the reference; it must be this very entry.
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  EntryRef* ref = GetAReferenceWithInfoAndVersions(node, static_cast<SInt16>(n), nullptr, nullptr);
  callByValueInline = saved;
  return ref && ref->entry == inl->entry ? ref : nullptr;
}

// The place of an inline entry: the place of what holds it, then "#" and
// the number of its expression there; null when it cannot be told.
std::string PlaceOfEntry(EntryType* e, int depth) {
  if (!e || depth > 32) return "";
  EntryType* owner = e->owner;
  if (!owner) return e->name && e->line >= 1 && !std::strchr(e->name, '\r') ? e->name : "";
  std::string up = PlaceOfEntry(owner, depth + 1);
  if (up.empty()) return "";
  for (EntryType** a = owner->attribs; a && *a; a++) {
    if (*a != e) continue;
    if (!e->name || std::strchr(e->name, '\r')) return "";
    int same = 0;
    for (EntryType** b = owner->attribs; b != a; b++)
      if ((*b)->name && std::strcmp((*b)->name, e->name) == 0) same++;
    return up + "\r" + std::to_string(same) + " " + e->name;
  }
  long n = -1;
  for (SInt16 i = 0; owner->types && owner->types[i]; i++) {
    if (!IsValueToken(owner->types[i])) continue;
    n++;
    const SInt16 code = static_cast<SInt16>(owner->types[i] & kTokenCodeMask);
    if ((code == tInline || code == tInlineRef) && owner->tokens[i] &&
        reinterpret_cast<InlineType*>(owner->tokens[i])->entry == e)
      return up + "\r#" + std::to_string(n);
  }
  return "";
}

// A record made during an undo for a change inside an inline entry gets
// the entry's place: the redo may find the entry made anew from its text.
void PlaceNewInlineRecords(SInt16 from) {
  if (!changeRecordingOn || changesStackIndex < 0 || changesStackIndex >= kChangesStackSize) return;
  ZYMList list = changesStack[changesStackIndex].list;
  for (SInt16 k = from; list && k < list->count; k++) {
    ChangeRecord* rec = static_cast<ChangeRecord*>(GetFromList(list, k));
    EntryRef* ref = rec->addr.from;
    if (rec->place || !ref || ref->b.type != INLINE_REFERENCE || !ref->b.valid || !ref->entry) continue;
    const std::string place = PlaceOfEntry(ref->entry, 0);
    if (place.empty()) continue;
    rec->place = static_cast<char*>(ExpMalloc(static_cast<SInt32>(place.size() + 1)));
    if (rec->place) std::memcpy(rec->place, place.c_str(), place.size() + 1);
  }
}

// The attribute or inline entry at a recorded place, as the script stands
// now (a restored top entry is parsed again on the way), or null when it
// is not there.
EntryRef* FindPlace(const char* place) {
  if (!place) return nullptr;
  std::string top = PlaceTopName(place);
  EntryRef* node = LocateEntry(top.data());
  const char* p = std::strchr(place, '\r');
  while (node && node->entry && p) {
    if (p[1] == '#') {
      char* after = nullptr;
      const long n = std::strtol(p + 2, &after, 10);
      if (!after || after == p + 2 || (*after && *after != '\r')) return nullptr;
      node = InlineAt(node, n);
      p = *after ? after : nullptr;
      continue;
    }
    char* after = nullptr;
    long same = std::strtol(p + 1, &after, 10);
    if (!after || *after != ' ') return nullptr;
    const char* name = after + 1;
    p = std::strchr(name, '\r');
    std::string want = p ? std::string(name, p) : std::string(name);
    EntryType* found = nullptr;
    for (EntryType** a = node->entry->attribs; a && *a && !found; a++)
      if ((*a)->name && want == (*a)->name && same-- == 0) found = *a;
    if (!found) return nullptr;
    node = MakeEntryRef(found, node->This, node, REG_REFERENCE);
  }
  return node;
}

bool SameTopEntry(EntryRef* one, EntryRef* two) {
  EntryRef* a = TopReference(one);
  EntryRef* b = TopReference(two);
  if (!a || !b) return false;
  if (a->entry && a->entry == b->entry) return true;
  bool inlineA = IsByValueInline(a);
  bool inlineB = IsByValueInline(b);
  return inlineA && inlineB && ReferenceSameEntry(a, b);
}

// Entries that a later whole-entry undo makes moot are dropped: undoing
// the earlier entry replaces or removes the whole top entry.
void SimplifyChanges(ZYMList list) {
  referencesMayBeInvalid++;
  for (SInt16 i = 0; i < list->count; i++) {
    ChangeRecord rec = *Item(list, i);
    if (!rec.addr.from) continue;
    bool whole = IsWholeDefinition(rec.type);
    bool created = rec.type == changeCreateEntry;
    if (!whole && !created) continue;
    bool createdValid = created && ValidRef(rec.addr.from);
    for (SInt16 j = static_cast<SInt16>(i + 1); j < list->count;) {
      ChangeRecord* later = Item(list, j);
      bool drop = false;
      if (later->addr.from && !later->addr.from->b.valid && later->place) {
        // Its attribute is gone (deleted, or renamed and parsed again): the
        // entry it pointed into is not there to follow; its place names it.
        EntryType* top = rec.addr.from->b.valid && rec.addr.from->entry ? TopEntry(rec.addr.from->entry) : nullptr;
        drop = (whole || createdValid) && top && top->name && PlaceTopName(later->place) == top->name;
      } else {
        drop = later->addr.from && (whole || createdValid || ValidRef(later->addr.from)) &&
               SameTopEntry(rec.addr.from, later->addr.from);
      }
      if (!drop) {
        j++;
        continue;
      }
      ForgetOneChange(later);
      RemoveListItem(list, j);
    }
  }
  referencesMayBeInvalid--;
}

// Puts a saved definition back in place of the entry's text.
void RestoreDefinition(EntryRef* ref, char* saved) {
  EntryType* entry = ref->entry;
  TokAddrRec whole{ref, -1};
  RecordChange(&whole, changeDelAttrib, nullptr, 0);
  if (entry->line > 0 && ConfigLocations && entry->line <= NumConfigLocations && ConfigLocations[entry->line] >= 0) {
    SInt16 slot = ConfigLocations[entry->line];
    if (IsConfigString(ConfigStrings[slot])) FreeText(ConfigStrings[slot]);
    ConfigStrings[slot] = saved;
    EntryIndexReplaced(entry->line);
    ConfigUpdates[entry->line]++;
    return;
  }
  if (entry->line == -1 && entry->name) {
    char* old = entry->name;
    entry->name = saved;
    FreeText(old);
    RemakeHiddenEntry(entry);
    return;
  }
  FreeText(saved);
}

// Converts the entry's position back to a token index; false when it no
// longer fits the entry (then nothing is touched).
bool ConvertBack(TokAddrRec* addr, SInt16 addMode) {
  if (addr->index == -1) return true;
  if (addr->index <= 0) return false;
  if (addMode == 1) return UndoAddress2Address(addr, 1) != 0;
  TokAddrRec probe = *addr;
  if (!UndoAddress2Address(&probe, -1)) {
    MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, ScriptMessage(__cfs_BUI), 0, LogFP);
    return false;
  }
  *addr = probe;
  return true;
}

// The parsed record of an entry whose string was removed stays in the
// table; when the string comes back, that record takes the new entry index,
// so that the next check of its references parses it from the string and
// moves them onto it.
void AdoptRestoredString(SInt16 index) {
  infstr name = newinfstr(64);
  if (!name) return;
  if (EntryTable && GetEntryNameFromString(name, ConfigStrings[ConfigLocations[index]])) {
    std::string key = inftext(name);
    if (key.size() >= 2 && key.front() == '"' && key.back() == '"') key = key.substr(1, key.size() - 2);
    for (EntryTableRec* rec = EntryTable[Hash(key.c_str())]; rec; rec = rec->next) {
      EntryType* e = rec->entry;
      if (!e || !rec->findable || !e->name || stricmp_2(e->name, key.c_str()) != 0) continue;
      if (e->line < 1 || e->line > NumConfigLocations || ConfigLocations[e->line] >= 0) continue;
      e->line = index;
      ConfigUpdates[index] = 1;
      break;
    }
  }
  tossinfstr(name);
}

// Where a deleted value goes back: right behind the placeholders its
// deletion left after the value in front of it, so a comment or label that
// followed it stays behind it. Without such placeholders the converted
// position stands.
void KillUndoPlace(TokAddrRec* addr, SInt16 value) {
  EntryType* entry = addr->from ? addr->from->entry : nullptr;
  if (!entry || !entry->types || value < 1) return;
  SInt16 i = 0;
  for (SInt16 left = static_cast<SInt16>(value - 1); left > 0 && entry->types[i]; i++)
    if (IsValueToken(entry->types[i])) left--;
  SInt16 behind = -1;
  for (; entry->types[i] && !IsValueToken(entry->types[i]); i++)
    if ((entry->types[i] & kTokenCodeMask) == tNull) behind = static_cast<SInt16>(i + 1);
  if (behind >= 0) addr->index = behind;
}

void UndoOne(ChangeRecord rec) {
  SInt16 n = rec.addr.index;  // the undo address before conversion
  if (!ConvertBack(&rec.addr, rec.type == changeKillTok || rec.type == changeKillExpr ? 1 : 0)) {
    rec.addr.from = nullptr;  // its owner count is already given back
    ForgetOneChange(&rec);
    return;
  }
  EntryRef* ref = rec.addr.from;
  switch (rec.type) {
    case changeSetTok: {
      SInt16 i = rec.addr.index;
      SpecSetATok(&rec.addr, rec.data, rec.info, nullptr);
      // The text went back into the entry unless the set did nothing.
      EntryType* entry = ref ? ref->entry : nullptr;
      bool taken = entry && i >= 0 && i < contentlen(entry->types) && entry->tokens[i] == rec.data;
      if (!taken && rec.data) ReleaseTokenType(rec.data, rec.info);
      break;
    }
    case changeKillTok: {
      SInt16 before = ref && ref->entry ? contentlen(ref->entry->types) : 0;
      KillUndoPlace(&rec.addr, n);
      // A braced literal comes back braced.
      const SInt16 kind = (rec.info & kTokenCodeMask) == tBrackLit ? tBrackLit : tLit;
      SpecAddATok(&rec.addr, rec.data, kind, nullptr);
      SInt16 after = ref && ref->entry ? contentlen(ref->entry->types) : 0;
      if (after == before && rec.data) ReleaseTokenType(rec.data, rec.info);
      // Its placeholder, in the run just in front, still has the text the
      // literal was written as: the writer takes that spelling again. Kills
      // at one place leave a run of placeholders and are undone last first,
      // each literal going in before the ones undone already: each marks
      // the nearest placeholder not yet marked.
      SInt16 at = rec.addr.index;
      if (after != before && at > 0) {
        for (SInt16 p = static_cast<SInt16>(at - 1); p >= 0 && (ref->entry->types[p] & kTokenCodeMask) == tNull; p--) {
          if (!ref->entry->tokens[p]) {
            ref->entry->tokens[p] = undoneDeletionMark;
            break;
          }
          if (ref->entry->tokens[p] != undoneDeletionMark) break;
        }
      }
      break;
    }
    case changeRenameEntry:
      if (ref && rec.data) ChangeEntryName(ref, rec.data);
      FreeText(rec.data);
      break;
    case changeKillExpr:
      SpecAddATok(&rec.addr, const_cast<char*>("x"), tLit, DuplicateProc);
      if (n > 0 && rec.data) GetOrSetExpression(ref, static_cast<SInt16>(n - 1), rec.data, 0, expr_WRITE_EXPR);
      FreeText(rec.data);
      break;
    case changeKillEntry: {
      SInt16 index = NewBlockBefore(rec.info, 1);
      if (index < 0 || !rec.data) {
        FreeText(rec.data);
        break;
      }
      RecordChange(nullptr, changeCreateEntry, nullptr, index);
      ConfigStrings[ConfigLocations[index]] = rec.data;
      EntryIndexReplaced(index);
      AdoptRestoredString(index);
      break;
    }
    case changeCreateEntry: {
      SInt16 index = rec.info;
      if (!ConfigLocations || index < 1 || index > NumConfigLocations) break;
      SInt16 slot = ConfigLocations[index];
      if (slot < 0 || !IsConfigString(ConfigStrings[slot])) break;
      infstr name = newinfstr(64);
      if (!name) break;
      if (GetEntryNameFromString(name, ConfigStrings[slot])) {
        SInt16 line = -1;
        UnallocEntry(inftext(name), &line, 1);
      }
      tossinfstr(name);
      RemoveEntry(ConfigLocations[index]);
      break;
    }
    case changeAddTok:
      SpecKillATok(&rec.addr, nullptr, 1);
      break;
    case changeAddAttrib:
    case changeDelAttrib:
    case changeAllExpressions:
      if (ref && ref->entry && rec.data)
        RestoreDefinition(ref, rec.data);
      else if (rec.data)
        FreeText(rec.data);
      break;
    case changeExpression:
      if (ref && rec.data) GetOrSetExpression(ref, rec.info, rec.data, 0, expr_WRITE_EXPR);
      FreeText(rec.data);
      break;
    case changeSetOp:
      if (n > 0 && rec.data) GetOrSetExpression(ref, static_cast<SInt16>(n - 1), rec.data, 0, expr_WRITE_EXPR);
      FreeText(rec.data);
      break;
    default:
      break;
  }
}

void UndoChangesAndPossibleRedo(ChangesRecord changes) {
  ZYMList list = changes.list;
  if (list) {
    SimplifyChanges(list);
    FreezeList(list);
    SInt16 i = static_cast<SInt16>(list->count - 1);
    try {
      for (; i >= 0; i--) {
        ChangeRecord rec = *Item(list, i);
        Item(list, i)->data = nullptr;
        Item(list, i)->addr.from = nullptr;
        Item(list, i)->place = nullptr;
        std::unique_ptr<char, void (*)(char*)> place(rec.place, [](char* text) { FreeText(text); });
        rec.place = nullptr;
        if (rec.addr.from) TrashRef(rec.addr.from);
        if (rec.type < 1 || rec.type > changeAllExpressions) continue;
        if (rec.addr.from && !ValidRef(rec.addr.from)) {
          // An attribute that an undo of a later change put back from the
          // top entry's text is a new one: the change is taken back there.
          rec.addr.from = FindPlace(place.get());
          if (!rec.addr.from) {
            ForgetOneChange(&rec);
            continue;
          }
        }
        const SInt16 made = changeRecordingOn && changesStackIndex >= 0 && changesStackIndex < kChangesStackSize &&
                                    changesStack[changesStackIndex].list
                                ? changesStack[changesStackIndex].list->count
                                : 0;
        UndoOne(rec);
        PlaceNewInlineRecords(made);
      }
    } catch (...) {
      // A cancel from a message on the way: what was not replayed is
      // released, and recording is on again for whatever comes next.
      for (SInt16 k = static_cast<SInt16>(i - 1); k >= 0; k--) ForgetOneChange(Item(list, k));
      ThawList(list);
      KillList(list);
      changeRecordingOn = 1;
      throw;
    }
    ThawList(list);
    KillList(list);
  }
  changeRecordingOn = 1;
}

// Releases every entry, the last first, and the record.
void DiscardAll(ChangesRecord changes) {
  ZYMList list = changes.list;
  if (!list) return;
  FreezeList(list);
  for (SInt16 i = static_cast<SInt16>(list->count - 1); i >= 0; i--) ForgetOneChange(Item(list, i));
  ThawList(list);
  KillList(list);
}

}  // namespace

void UndoChanges(ChangesRecord changes) {
  changeRecordingOn = 0;
  UndoChangesAndPossibleRedo(changes);
}

ChangesRecord UndoChangesWithRedo(ChangesRecord changes) {
  ChangesRecord redo = NewChangesRecord();
  StartRememberingChanges(redo);
  try {
    UndoChangesAndPossibleRedo(changes);
  } catch (...) {
    StopRememberingChanges(redo);
    DisposeChanges(redo);
    throw;
  }
  StopRememberingChanges(redo);
  return redo;
}

void ForgetChanges(ChangesRecord changes) {
  if (!changes.list) return;
  SInt16 slot = changesStackIndex < kChangesStackSize ? changesStackIndex : kChangesStackSize - 1;
  if (slot >= 0 && changesStack[slot].list && changesStack[slot].list != changes.list) {
    // The entries keep their owner counts and data in the outer record.
    if (CombineLists(changesStack[slot].list, changes.list)) return;
  }
  DiscardAll(changes);
}

void DisposeChanges(ChangesRecord changes) { DiscardAll(changes); }

SInt16 GetEntryNameFromString(infstr inf, char* string) {
  if (!inf || !string) return 0;
  char* p = string;
  while (IsSep(*p)) p++;
  if (!*p) return 0;
  char* end;
  if (*p == '"') {
    char* close = SkipQuote(p + 1);
    if (*close != '"') return 0;
    end = close + 1;
  } else {
    char* colon = SkipTo(p + 1, ':');
    if (*colon != ':') return 0;
    end = colon;
    while (end > p && IsSep(end[-1])) end--;
  }
  infstrcpycnt(inf, p, static_cast<SInt32>(end - p));
  return 1;
}
