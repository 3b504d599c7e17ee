// Building a list's selection state from its entry: the items counted,
// weights, access mode and crossing modifier, start item, blocks and
// grips, the link that shares another list's usage, the history buffers,
// and the version chain that says when the list must be built again.
#include <cstdio>
#include <cstring>
#include <exception>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "script/lists/Lists.h"
#include "script/lists/ListsInternal.h"
#include "script/model/ListInfo.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

namespace {

const char* ErrorName(EntryRef* ref) { return ref ? BuildErrorName(ref) : "???"; }

void ScriptError(SInt16 slot, const char* a, const char* b = nullptr) {
  // The text is composed in the shared err_msg. The second argument is always passed, as printf
  // ignores arguments that the format does not use.
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(slot), a, b ? b : "");
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

bool ReadShort(const char* text, SInt16* value) {
  // Reads a leading number, so "12abc" gives 12. Without one, the target keeps its value.
  return text && std::sscanf(text, "%hd", value) == 1;
}

EntryRef* Attrib(EntryRef* ref, SInt16 slot) {
  const char* name = ScriptKeyword(slot);
  if (!name[0]) return nullptr;
  return LocateAttrib(ref, name);
}

SInt16 AttribNumber(EntryRef* ref, SInt16 slot, SInt16 defval, VersionMarker** vm) {
  EntryRef* attr = Attrib(ref, slot);
  if (!attr) return defval;
  SInt16 value = defval;
  // The read adds to the version chain, so a later change of the attribute makes the list out of
  // date. A missing or unreadable number gives the default.
  if (!ReadShort(GetATokWithInfoAndVersions(attr, 0, nullptr, vm), &value)) value = defval;
  return value;
}

// Gives back one share of a usage or history buffer; the last frees it.
void ReleaseMapping(UInt8* mapping, SInt16 size) {
  // Linked lists share one usage buffer, and the byte after the last item counts the holders. With
  // 5 items the count is in mapping[5]: 2 drops to 1 and the buffer stays, 1 drops to 0 and it is
  // freed. `size` must be the size the buffer was made with. The link marker is not a buffer and
  // is never freed.
  if (!mapping || mapping == kLinkInProgress) return;
  if (mapping[size] > 0) mapping[size]--;
  if (mapping[size] == 0) ExpFree(mapping);
}

void ReleaseLast(SInt16* last) {
  if (!last) return;
  // The layout is last[0] = n - 1, then n positions with the current one first, then the count of
  // holders. For n = 3 the count is therefore in last[4].
  SInt16 n = static_cast<SInt16>(last[0] + 1);
  if (last[n + 1] > 0) last[n + 1]--;
  if (last[n + 1] == 0) ExpFree(last);
}

void ReadWeights(EntryRef* ref, ListInfoType* li, SInt16 count, VersionMarker** vm) {
  EntryRef* attr = Attrib(ref, __WEIGHTS);
  if (!attr) return;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(attr, &n, vm);
  if (!toks) {
    *vm = AppendOneVersion(*vm, attr);
    ScriptError(__cfs_ERW, ErrorName(ref));
    return;
  }
  // Weights are matched to items by position, so with a wrong number of them the whole set is
  // dropped. The list is still built, without weights.
  if (n != count) {
    ScriptError(n > count ? __cfs_TMW : __cfs_TFW, ErrorName(ref));
    FreeToks(toks, n);
    return;
  }
  auto* weights = static_cast<SInt16*>(ExpMalloc(sizeof(SInt16) * count));
  bool positive = false;
  for (SInt16 i = 0; weights && i < count; i++) {
    SInt16 w = 0;
    // Numbers lose their fraction, and text that holds no number counts as 0.
    if (toks[i].flags == number_tok_info) w = static_cast<SInt16>(toks[i].result.number);
    else if (toks[i].flags == string_tok_info && !ReadShort(toks[i].result.string, &w)) w = 0;
    weights[i] = w;
    if (w > 0) positive = true;
  }
  FreeToks(toks, n);
  // With no weight above 0 no item would have any capacity, so the weights are dropped. One
  // positive weight is enough to keep the set.
  if (weights && !positive) {
    ScriptError(__cfs_TWZ, ErrorName(ref));
    ExpFree(weights);
    weights = nullptr;
  }
  li->weights = weights;
}

void ReadAccess(EntryRef* ref, ListInfoType* li, SInt16 count, VersionMarker** vm) {
  EntryRef* attr = Attrib(ref, __ACCESS);
  if (!attr) return;
  const char* text = GetATokWithInfoAndVersions(attr, 0, nullptr, vm);
  if (text && text[0]) {
    char c = text[0];
    if (c == 'S' || c == 's') {
      // sequential, step 1
    } else if (c == 'R' || c == 'r') {
      // "RR" and "Random" differ in the second letter alone. If no text is given, the sequential
      // access and step 1 set by InitializeList stay.
      li->access = (text[1] == 'R' || text[1] == 'r') ? aRRand : aRand;
    } else {
      SInt32 step = std::atoi(text);
      if (step == 0) {
        ScriptError(__cfs_BATS, ErrorName(ref));
        step = 1;
      }
      // Always a positive step below the item count, so views stay inside the list.
      step %= count;
      // With 5 items, 7 becomes 2, and -1 becomes 4, since one back is the same as four on. A step
      // of 5 becomes 0 and then 5, so the result lies from 1 to the item count.
      if (step <= 0) step += count;
      li->accessData = static_cast<SInt16>(step);
    }
  }
  // The modifier is looked up on the access attribute and not on the list entry, so a list without
  // that attribute keeps amReg.
  EntryRef* crossing = Attrib(attr, __CROSSING);
  if (!crossing) return;
  const char* mod = GetATokWithInfoAndVersions(crossing, 0, nullptr, vm);
  switch (mod ? mod[0] : 0) {
    case 'F': case 'f': li->accessMod = amLazy; break;
    case 'I': case 'i': li->accessMod = amIndep; break;
    case 'L': case 'l': li->accessMod = amLeast; break;
    default: break;
  }
}

// Follows `__LINK` (or the default link); true when this list now shares
// the linked list's buffers.
bool FollowLink(EntryRef* ref, ListInfoType* li, EntryRef* link, SInt16 count, VersionMarker** vm) {
  // An explicit link replaces the default one. If it names no entry, the default is not used
  // either and the list gets buffers of its own.
  EntryRef* attr = Attrib(ref, __LINK);
  if (attr) {
    // A name is taken as the entry it names.
    EntryRef* value = GetAReferenceWithInfoAndVersions(attr, 0, nullptr, vm);
    if (value) {
      link = value;
    } else {
      *vm = AppendOneVersion(*vm, attr);
      ScriptError(__cfs_EGLT, ErrorName(ref));
      return false;
    }
  }
  if (!link || !link->entry) return false;
  // Marks this list while its link is followed, so that a chain leading back here is noticed and
  // does not recurse forever. The mark is taken off before each return below.
  li->mapping = kLinkInProgress;
  ListInfoType* other = link->entry->listInfo;
  // A list that is itself in progress is not initialized again; the test further down reports the
  // loop. If A links to B and B to A, building A starts B, B finds A marked and gets its own
  // buffers, and A then shares those.
  bool current = other && (other->mapping == kLinkInProgress || SameListVersions(other->vm, link));
  if (!current && !InitializeList(link, 1)) {
    li->mapping = nullptr;
    return false;
  }
  other = link->entry->listInfo;
  li->mapping = nullptr;
  if (!other) return false;
  if (other->mapping == kLinkInProgress) {
    ScriptError(__cfs_DLE, ref->entry->name ? ref->entry->name : "", ErrorName(link));
    return false;
  }
  // The usage buffer has one byte per item, so sharing needs equal item counts.
  if (other->size != count || !other->mapping || !other->last) {
    ScriptError(__cfs_LDFS, ref->entry->name ? ref->entry->name : "", ErrorName(link));
    return false;
  }
  // The holder counts are not raised here. InitializeList does that once at its end for shared and
  // own buffers alike.
  li->mapping = other->mapping;
  li->last = other->last;
  return true;
}

void ShowLongHistoryWarning(EntryRef* ref) {
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_BSC), ErrorName(ref));
  MsgPrint(ScriptMessage(__cfs_SE), 7, err_msg, ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT, LogFP);
}

// A list the caller needs has no items. Cancel is offered so that a run
// can be stopped cleanly instead of the program being left.
void ShowEmptyList(EntryRef* ref) {
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_ZLL), ErrorName(ref));
  MsgPrint("Script Error", 0, err_msg, ALLOW_EXIT | ALLOW_CANCEL | CANCEL_DEFAULT | NULLIFY_CANCEL, LogFP);
}

// With `done` set, the return value is the final answer for InitializeList. Otherwise 1 means that
// the normal build goes on, with `defaultLink` as its link if set. The entry is read as an
// InlineEntryType, so call this for inline references alone.
SInt16 InitializeInline(EntryRef* ref, EntryRef** defaultLink, bool* done) {
  auto* inl = reinterpret_cast<InlineEntryType*>(ref->entry);
  bool ownTokens = ref->entry->types && ref->entry->types[0] != 0;
  if (!ownTokens) {
    // An inline entry without types of its own shares the usage of the list it was carried from,
    // which must therefore be built first.
    EntryRef* carry = ref->special.inline_entry.carry;
    if (carry && carry->entry && !carry->entry->listInfo && !InitializeList(carry, 1)) {
      *done = true;
      return 0;
    }
    *defaultLink = carry;
    return 1;
  }
  if (ref->dispose && inl->source) {
    EntryType* source = inl->source;
    if (!source->listInfo) {
      EntryRef* sourceRef = MakeEntryRef(source, kSelfRef, ref->owner, INLINE_REFERENCE);
      if (!sourceRef) {
        *done = true;
        return 0;
      }
      // Gives the source the same context as the inline reference, so its values are read under
      // the same conditions.
      sourceRef->special = ref->special;
      sourceRef->restoreKeep = ref->restoreKeep;
      if (!InitializeList(sourceRef, 1) || !source->listInfo) {
        *done = true;
        return 0;
      }
    }
    // A disposable inline entry selects through its source's record. `differents` counts such
    // entries, and the comparison keeps one entry from being counted twice.
    if (ref->entry->listInfo != source->listInfo) {
      ref->entry->listInfo = source->listInfo;
      source->listInfo->differents++;
    }
    *done = true;
    return 1;
  }
  return 1;
}

// A cancel while the list is being read unwinds through here: the saved
// reader flags come back and the half-built record is dropped from the
// entry (the zone takes it), so no later use meets it.
class BuildGuard {
 public:
  explicit BuildGuard(EntryType* entry) : entry_(entry), exceptions_(std::uncaught_exceptions()) {}
  ~BuildGuard() {
    // Compares counts instead of testing for any exception, so a guard made during another
    // unwinding acts only on a new exception. Normal returns restore the flags themselves.
    if (std::uncaught_exceptions() <= exceptions_) return;
    RestFlag();
    entry_->listInfo = nullptr;
  }
  BuildGuard(const BuildGuard&) = delete;
  BuildGuard& operator=(const BuildGuard&) = delete;

 private:
  EntryType* entry_;
  int exceptions_;
};

}  // namespace

SInt16 CheckListInitialization(VersionMarker* vm, SInt16 vers) {
  for (VersionMarker* m = vm; m;) {
    // A negative `keep` marks a join of two chains. The first is checked by recursion and the loop
    // goes on with the second.
    if (m->keep < 0) {
      if (!CheckListInitialization(m->next, vers)) return 0;
      m = JoinSecond(m);
      continue;
    }
    if (!ValidRef(m->ref)) return 0;
    ListInfoType* li = m->ref->entry ? m->ref->entry->listInfo : nullptr;
    // The stamp is set before descending, so a list reached twice in one check is examined once
    // and lists that depend on each other do not recurse without end.
    if (li && li->vmCheckVers != vers) {
      li->vmCheckVers = vers;
      if (!SameListVersions(li->vm, nullptr)) return 0;
    }
    m = m->next;
  }
  return 1;
}

SInt16 SameListVersions(VersionMarker* vm, EntryRef* ref) {
  if (ref) {
    checkVersionVers++;
    // Zero is skipped on wrap-around because a new record starts with stamp 0 and would seem to be
    // checked already.
    if (checkVersionVers == 0) checkVersionVers = 1;
  }
  if (!vm) return 1;
  // The order matters: the markers are validated before their references are followed, and the
  // lists depended on are checked before the versions are compared.
  return ValidateMarker(vm) && CheckListInitialization(vm, checkVersionVers) && SameVersions(vm);
}

SInt16 InitializeList(EntryRef* ref, SInt16 forceList) {
  // A view stands for the list it finally looks at.
  while (ref && ref->b.type == LIST_REFERENCE && ref->This && ref->This != ref) ref = ref->This;
  if (!ref || !ref->entry) return 0;
  EntryType* entry = ref->entry;
  EntryRef* defaultLink = nullptr;
  if (ref->b.type == INLINE_REFERENCE) {
    bool done = false;
    SInt16 r = InitializeInline(ref, &defaultLink, &done);
    if (done || !r) return r;
  }

  ListInfoType* li = entry->listInfo;
  // Tells later whether the record still has to join the list of lists or is already on it.
  bool fresh = li == nullptr;
  UInt8* oldMapping = nullptr;
  SInt16* oldLast = nullptr;
  SInt16 oldSize = 0;
  if (li) {
    // Met again while its own link is followed: not usable before it is done.
    if (li->mapping == kLinkInProgress) return 0;
    // Nothing has changed, so the settings and buffers stay and the list is just reset.
    if (SameListVersions(li->vm, ref)) {
      ResetList(ref);
      return 1;
    }
    ReleaseVersionMarkers(&li->vm);
    li->vm = nullptr;
    if (li->weights) ExpFree(li->weights);
    li->weights = nullptr;
    // The old buffers are set aside and not freed, because the rebuild may take them back and
    // linked lists may still hold them.
    oldMapping = li->mapping;
    oldLast = li->last;
    oldSize = li->size;
    li->mapping = nullptr;
    li->last = nullptr;
  } else {
    li = static_cast<ListInfoType*>(ExpMalloc(sizeof(ListInfoType)));
    if (!li) return 0;
    std::memset(li, 0, sizeof *li);
  }

  SaveFlag();
  BuildGuard guard(entry);
  // Code reached while the items are counted finds no record here instead of a half-reset one.
  entry->listInfo = nullptr;
  VersionMarker* vm = nullptr;
  SInt16 count = CountTokensWithVersions(ref, &vm);
  entry->listInfo = li;
  // A rebuilt record still holds its earlier settings, and ReadAccess writes only what the
  // attributes give, so the defaults must come first.
  li->access = aSeq;
  li->accessMod = amReg;
  li->accessData = 1;
  if (count <= 0) {
    if (forceList) ShowEmptyList(ref);
    entry->listInfo = nullptr;
    ReleaseVersionMarkers(&vm);
    // The record may be freed only when no inline entry selects through it. In that case its old
    // buffers go back in, together with the size that locates their holder count.
    if (li->differents > 0) {
      // Inline entries still select through this record: it keeps its buffers.
      li->differents--;
      li->mapping = oldMapping;
      li->last = oldLast;
      li->size = oldSize;
    } else {
      ReleaseMapping(oldMapping, oldSize);
      ReleaseLast(oldLast);
      if (li->f_CopyMapping) ExpFree(li->f_CopyMapping);
      if (!fresh) RemoveListFromLists(entry);
      ExpFree(li);
    }
    RestFlag();
    return forceList ? 0 : 1;
  }

  ReadWeights(ref, li, count, &vm);
  // Errors from the settings read after this point are reported, but the saved value is put back
  // at the end. ReadWeights runs earlier, so its effect on ConfigErr remains.
  SInt16 savedErr = ConfigErr;
  ReadAccess(ref, li, count, &vm);
  li->offset = static_cast<SInt16>(AttribNumber(ref, __LOFFSET, 1, &vm) - 1);
  // The attribute counts from 1. With 5 items, 7 becomes offset 6 and wraps to 1, and -1 becomes
  // -2 and wraps to 3.
  if (li->offset < 0 || li->offset >= count) li->offset = static_cast<SInt16>(((li->offset % count) + count) % count);
  SInt16 block = AttribNumber(ref, __BLOCK, 1, &vm);
  SInt16 grip = AttribNumber(ref, __GRIP, 1, &vm);
  // Block times grip is how often an item may be used, so 4 and 2 give 8, and li->block holds this
  // product and not the attribute. The limit is 255 because usage is counted in one byte per item.
  SInt32 product = static_cast<SInt32>(block) * grip;
  if (product < 0 || product > 255) ScriptError(__cfs_MTB, ErrorName(ref));
  li->block = static_cast<SInt16>(product);
  li->grip = grip > 0 ? grip : 1;

  bool linked = FollowLink(ref, li, defaultLink, count, &vm);
  if (linked && li->f_CopyMapping) {
    ExpFree(li->f_CopyMapping);
    li->f_CopyMapping = nullptr;
  }
  SInt16 n = AttribNumber(ref, __SAVECURRENTS, 1, &vm);
  if (n < 1) n = 1;
  bool freshMapping = false;
  if (!linked) {
    // With the item count unchanged, the usage survives the rebuild. Otherwise the entry's version
    // rises, so whatever depends on it sees the change.
    if (oldMapping && oldMapping != kLinkInProgress && oldSize == count) {
      li->mapping = oldMapping;
      oldMapping[oldSize]--;  // rises again below
      oldMapping = nullptr;
    } else {
      entry->version[0]++;
    }
    // The history survives in the same way if its length is unchanged, whatever happened to the
    // item count.
    if (oldLast && oldLast[0] + 1 == n) {
      li->last = oldLast;
      oldLast[n + 1]--;
      oldLast = nullptr;
    } else {
      entry->version[0]++;
    }
  }
  li->size = count;
  if (!li->mapping) {
    if ((n == 2 && count > 256) || (n == 4 && count > 16) || n > 4) ShowLongHistoryWarning(ref);
    // One byte more than the items, for the holder count.
    li->mapping = static_cast<UInt8*>(ExpMalloc(count + 1));
    if (li->f_CopyMapping) ExpFree(li->f_CopyMapping);
    li->f_CopyMapping = static_cast<UInt8*>(ExpMalloc(count + 1));
    if (li->f_CopyMapping) std::memset(li->f_CopyMapping, 0, count + 1);
    if (li->mapping) li->mapping[count] = 0;
    if ((g_bSetLeastSize && count < g_sLeastSize) || g_sLeastSize == 3000) g_sLeastSize = count;
    if (li->last) {
      ReleaseLast(li->last);  // a fresh usage starts a fresh history
      li->last = nullptr;
    }
    freshMapping = true;
  }
  if (!li->last) {
    li->last = static_cast<SInt16*>(ExpMalloc(sizeof(SInt16) * (n + 2)));
    if (li->last) {
      li->last[0] = static_cast<SInt16>(n - 1);
      // -1 means that nothing has been chosen yet, which GetCurrentIndex shows as 0.
      for (SInt16 i = 1; i <= n; i++) li->last[i] = -1;
      li->last[n + 1] = 0;
    }
  }
  // Clears the item bytes alone; the holder count behind them was set when the buffer was made.
  if (freshMapping && li->mapping) std::memset(li->mapping, 0, count);

  RestFlag();
  // The change just marked on the entry is part of the state built here.
  if (vm) UpdateVersionMarker(vm, ref);
  li->vm = vm;
  // Takes one share for this list in each buffer, whether new, kept or linked. This must precede
  // the releases below: a relinked list may have the same buffer as old and new, and releasing
  // first could free it.
  if (li->mapping) li->mapping[count]++;
  if (li->last) li->last[li->last[0] + 2]++;
  ReleaseMapping(oldMapping, oldSize);
  ReleaseLast(oldLast);
  ConfigErr = savedErr;
  // Without both buffers the list cannot be used, so the entry is left without a record.
  if (!li->mapping || !li->last) {
    entry->listInfo = nullptr;
    return 0;
  }
  if (fresh) AddListToList(ref);
  return 1;
}
