// Version markers and inherit records: the shared, owner-counted trees
// delivered with values. See VersionMarkers.h.
//
// Repeated appends build joins whose first subtree is the older tree, so
// trees grow deep along `next`; every walk keeps its pending second
// subtrees on a stack of its own instead of recursing.
#include "script/model/VersionMarkers.h"

#include <cstdio>
#include <new>
#include <unordered_set>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "script/model/ScriptStrings.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/EntryRefs.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/ValuePools.h"

namespace {

// Pending second subtrees of a walk; most walks never need the heap.
template <class T>
class PendingStack {
 public:
  void push(T* rec) {
    if (count_ < kInline)
      inline_[count_] = rec;
    else
      more_.push_back(rec);
    count_++;
  }
  bool empty() const { return count_ == 0; }
  T* pop() {
    count_--;
    if (count_ < kInline) return inline_[count_];
    T* rec = more_.back();
    more_.pop_back();
    return rec;
  }

 private:
  static constexpr size_t kInline = 32;
  T* inline_[kInline];
  std::vector<T*> more_;
  size_t count_ = 0;
};

template <class T>
T* Second(T* join) {
  return reinterpret_cast<T*>(join->ref);
}

// Calls `f` on every leaf in walk order (a join's first subtree, then its
// second) until it answers false; answers whether the walk completed.
template <class T, class F>
bool EachLeaf(T* rec, F&& f) {
  PendingStack<T> pending;
  for (;;) {
    while (rec) {
      if (rec->keep < 0) {
        pending.push(Second(rec));
        rec = rec->next;
      } else {
        if (!f(rec)) return false;
        rec = rec->next;
      }
    }
    if (pending.empty()) return true;
    rec = pending.pop();
  }
}

// Calls `f` on every record reachable, joins included, after reading its
// links, so that `f` may free it.
template <class T, class F>
void EachRecord(T* rec, F&& f) {
  PendingStack<T> pending;
  for (;;) {
    while (rec) {
      T* next = rec->next;
      if (rec->keep < 0) pending.push(Second(rec));
      f(rec);
      rec = next;
    }
    if (pending.empty()) return;
    rec = pending.pop();
  }
}

SInt32 ExpressionVersion(EntryRef* ref) {
  if (!ValidRef(ref) || !ref->entry) return -1;
  return static_cast<SInt32>(static_cast<SInt8>(ref->entry->version[2]));
}

SInt32 CurrentVersion(EntryRef* ref, SInt16 accessed, SInt16 expression) {
  return expression ? ExpressionVersion(ref) : GetEffectiveVersion(ref, accessed);
}

// An entry's counters are 8 bits and come round again; the tree counter,
// stepping over two values, after as few as 254 raises. Every edit also
// raises the script's general version, so a leaf whose reading is that many
// general changes old cannot tell by its counter and counts as changed.
constexpr UInt16 kCounterTurn = 254;
UInt16 GeneralNow() { return static_cast<UInt16>(scriptGeneralVersion); }
bool TooOldToTell(const VersionMarker* leaf) {
  return static_cast<UInt16>(GeneralNow() - leaf->general) >= kCounterTurn;
}

VersionMarker* NewLeaf(EntryRef* ref, SInt16 accessed, SInt16 expression) {
  VersionMarker* leaf = MarkerMalloc();
  if (!leaf) return nullptr;
  leaf->ref = ref;
  leaf->accessed = static_cast<UInt8>(accessed);
  leaf->expression = static_cast<UInt8>(expression);
  leaf->version = CurrentVersion(ref, accessed, expression);
  leaf->general = GeneralNow();
  leaf->keep = 1;
  leaf->next = nullptr;
  return leaf;
}

VersionMarker* NewJoin(VersionMarker* first, VersionMarker* second) {
  VersionMarker* join = MarkerMalloc();
  if (!join) return first;
  join->ref = reinterpret_cast<EntryRef*>(second);
  join->accessed = 0;
  join->expression = 0;
  join->version = 0;
  join->general = 0;
  join->keep = -1;
  join->next = first;
  return join;
}

template <class T>
void AddShare(T* tree) {
  EachRecord(tree, [](T* rec) {
    if (rec->keep < 0)
      rec->keep--;
    else if (rec->keep > 0)
      rec->keep++;
  });
}

template <class T, class Release>
void DropShare(T* tree, Release release) {
  EachRecord(tree, [&](T* rec) {
    if (rec->keep < 0)
      rec->keep++;
    else if (rec->keep > 0)
      rec->keep--;
    else
      return;  // already released: never free twice
    if (rec->keep == 0) release(rec);
  });
}

// What stands before a pooled record in its block. A marker needs no root
// word: nothing holds a marker but its owners, whose count is `keep`
// itself, so the purge reads `keep`, and leaving the word out keeps the
// pool a fifth smaller for the walks over it.
template <class T>
constexpr SInt32 kRecordOffset = kRootWordSize;
template <>
constexpr SInt32 kRecordOffset<VersionMarker> = 0;

// Every block of a fixed-size pool, as the record it holds.
template <class T, class F>
void EachPoolRecord(ExpZoneRec* pool, F&& f) {
  ExpZoneRec* zone = pool;
  for (LogicalAddress p = GetNextZoneItem(&zone, nullptr, nullptr); p;
       p = GetNextZoneItem(&zone, p, nullptr))
    f(reinterpret_cast<T*>(static_cast<char*>(p) + kRecordOffset<T>));
}

const void* SourceKey(const EntryRef* ref) { return reinterpret_cast<InlineEntryType*>(ref->entry)->source; }

// The entries of the plain (not expression) leaves of the one tree most
// recently asked about, so that a collection growing one leaf at a time
// is not walked whole on every read. A tree grows by a new root whose
// `next` is the old root, and its records stay as they are while it lives;
// the index follows such growth and is forgotten when its root is freed,
// when references move to other entries, and when the pool closes.
// Small trees are walked as before.
class MarkerIndex {
 public:
  enum class Answer { kUnknown, kPresent, kAbsent };

  // Whether a plain leaf of `vm` designates the entry `ref` does, in the
  // sense of `ReferenceSameEntry`.
  Answer Find(VersionMarker* vm, EntryRef* ref) {
    if (!vm) return Answer::kAbsent;
    if (!Follow(vm)) return Answer::kUnknown;
    bool found = IsByValueInline(ref) ? (sources_.count(SourceKey(ref)) || plainEntries_.count(ref->entry))
                                  : (plainEntries_.count(ref->entry) || disposingEntries_.count(ref->entry));
    return found ? Answer::kPresent : Answer::kAbsent;
  }

  void Forget() {
    root_ = nullptr;
    plainEntries_.clear();
    disposingEntries_.clear();
    sources_.clear();
  }

  void Freed(const VersionMarker* rec) {
    if (rec == root_) Forget();
  }

 private:
  // Below this many leaves a walk costs less than hashing.
  static constexpr int kIndexFrom = 24;

  // Brings the index to tree `vm`; false when it does not cover it.
  bool Follow(VersionMarker* vm) {
    if (root_ && vm == root_) return true;
    if (root_ && vm->next == root_) {
      if (vm->keep > 0)
        Add(vm);
      else
        EachLeaf(JoinSecond(vm), [&](VersionMarker* leaf) { return Add(leaf), true; });
      root_ = vm;
      return true;
    }
    int leaves = 0;
    EachLeaf(vm, [&](VersionMarker*) { return ++leaves < kIndexFrom; });
    if (leaves < kIndexFrom) return false;
    Forget();
    EachLeaf(vm, [&](VersionMarker* leaf) { return Add(leaf), true; });
    root_ = vm;
    return true;
  }

  void Add(const VersionMarker* leaf) {
    if (leaf->expression || !leaf->ref) return;
    if (IsByValueInline(leaf->ref)) {
      disposingEntries_.insert(leaf->ref->entry);
      sources_.insert(SourceKey(leaf->ref));
    } else {
      plainEntries_.insert(leaf->ref->entry);
    }
  }

  VersionMarker* root_ = nullptr;
  std::unordered_set<const void*> plainEntries_;
  std::unordered_set<const void*> disposingEntries_;
  std::unordered_set<const void*> sources_;
};

MarkerIndex markerIndex;

}  // namespace

// ---- Version markers ----

SInt16 SameVersions(VersionMarker* vm) {
  bool same = EachLeaf(vm, [](VersionMarker* leaf) {
    if (TooOldToTell(leaf)) return false;
    if (leaf->expression) return ValidRef(leaf->ref) && ExpressionVersion(leaf->ref) == leaf->version;
    return GetEffectiveVersion(leaf->ref, leaf->accessed) == leaf->version;
  });
  return same ? 1 : 0;
}

SInt16 AlreadyInVersionList(VersionMarker* vm, EntryRef* ref, SInt16 accessed, SInt16 expr) {
  if (ref && expr == 0) {
    MarkerIndex::Answer answer = markerIndex.Find(vm, ref);
    if (answer == MarkerIndex::Answer::kAbsent) return 0;
    // Present as an entry; whether as an accessed one the leaves tell.
    if (answer == MarkerIndex::Answer::kPresent && accessed == 0) return 1;
  }
  bool missing = EachLeaf(vm, [&](VersionMarker* leaf) {
    bool match = leaf->expression == expr && (accessed == 0 || leaf->accessed) &&
                 ReferenceSameEntry(leaf->ref, ref);
    return !match;
  });
  return missing ? 0 : 1;
}

void ForgetVersionMarkerIndex() { markerIndex.Forget(); }

void XAppendVersionMarker(VersionMarker** vmx, VersionMarker* one, VersionMarker* app) {
  VersionMarker** tail = vmx;
  while (*tail) tail = &(*tail)->next;
  EachLeaf(app, [&](VersionMarker* leaf) {
    if (AlreadyInVersionList(one, leaf->ref, leaf->accessed, leaf->expression)) return true;
    VersionMarker* copy = MarkerMalloc();
    if (!copy) return false;
    copy->ref = leaf->ref;
    copy->accessed = leaf->accessed;
    copy->expression = leaf->expression;
    copy->version = leaf->version;
    copy->general = leaf->general;
    copy->keep = 1;
    copy->next = nullptr;
    *tail = copy;
    tail = &copy->next;
    return true;
  });
}

VersionMarker* AppendVersionMarkers(VersionMarker* one, VersionMarker* appendToOne) {
  if (!appendToOne) return one;
  if (!one) {
    UntrashVersionMarkers(appendToOne);
    return appendToOne;
  }
  VersionMarker* chain = nullptr;
  XAppendVersionMarker(&chain, one, appendToOne);
  if (!chain) return one;
  return NewJoin(one, chain);
}

VersionMarker* AppendOneTypedVersion(VersionMarker* vm, EntryRef* ref, SInt16 type) {
  if (AlreadyInVersionList(vm, ref, 0, type)) return vm;
  VersionMarker* leaf = NewLeaf(ref, 0, type);
  if (!leaf) return vm;
  if (!vm) return leaf;
  return NewJoin(vm, leaf);
}

VersionMarker* AppendOneVersion(VersionMarker* vm, EntryRef* ref) {
  return AppendOneTypedVersion(vm, ref, 0);
}

VersionMarker* AppendOneExprVersion(VersionMarker* vm, EntryRef* ref) {
  return AppendOneTypedVersion(vm, ref, 1);
}

void DoAppendOneVersion(VersionMarker** vm, EntryRef* ref) {
  if (vm) *vm = AppendOneVersion(*vm, ref);
}

SInt16 UpdateVersionMarker(VersionMarker* vm, EntryRef* ref) {
  bool missing = EachLeaf(vm, [&](VersionMarker* leaf) {
    if (!ReferenceSameEntry(leaf->ref, ref)) return true;
    leaf->version = CurrentVersion(ref, leaf->accessed, leaf->expression);
    leaf->general = GeneralNow();
    return false;
  });
  return missing ? 0 : 1;
}

SInt16 AddVersionMarkerToCollection(EntryRef* ref, SInt16 accessed) {
  if (!gf.collectVersionMarkers) {
    MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, "No vm.", 18, LogFP);
    return 0;
  }
  if (AlreadyInVersionList(gf.versionMarkers, ref, accessed, 0)) return 0;
  VersionMarker* leaf = NewLeaf(ref, accessed, 0);
  if (!leaf) return 0;
  leaf->next = gf.versionMarkers;
  gf.versionMarkers = leaf;
  return 1;
}

SInt16 VersionMarkerIsAccessed(VersionMarker* vm, EntryRef* ref) {
  bool missing = EachLeaf(vm, [&](VersionMarker* leaf) {
    if (!ReferenceSameEntry(leaf->ref, ref)) return true;
    if (!leaf->accessed) {
      leaf->accessed = 1;
      leaf->version = GetEffectiveVersion(ref, 1);
      leaf->general = GeneralNow();
    }
    return false;
  });
  if (missing) {
    AssertFailure("FALSE", __LINE__, __FILE__);
    return 0;
  }
  return 1;
}

void UntrashVersionMarkers(VersionMarker* vm) { AddShare(vm); }

void FreeVersionMarkers(VersionMarker* vm) { DropShare(vm, [](VersionMarker* rec) { MarkerFree(rec); }); }

void ReleaseVersionMarkers(VersionMarker** vm) {
  if (!vm || !*vm) return;
  FreeVersionMarkers(*vm);
  *vm = nullptr;
}

VersionMarker* MarkerMalloc() {
  auto* mark = static_cast<VersionMarker*>(nullptr);
  if (markZone) {
    void* block = ExpZoneMalloc(markZone, sizeof(VersionMarker));
    if (block) {
      mark = new (block) VersionMarker{};
      markAllocCount++;
    }
  }
  return mark;
}

void MarkerFree(VersionMarker* mark) {
  markerIndex.Freed(mark);
  if (mark && markZone && ExpZoneFree(markZone, mark)) markAllocCount--;
}

SInt16 ValidateMarker(VersionMarker* vm) {
  if (vm && markZone && CheckAllocInExpZone(markZone, vm, 0) > 0 && vm->keep != 0)
    return 1;
  MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, ScriptMessage(__cfs_UV), 23, LogFP);
  return 0;
}

void MarkVMRoots() {
  // The references marked lie anywhere in the pool and rarely in a cache
  // in a large script: each is asked for a few records before it is
  // marked, so the reads overlap instead of waiting one after another.
  constexpr size_t kAhead = 8;
  EntryRef* pending[kAhead] = {};
  size_t next = 0;
  EachPoolRecord<VersionMarker>(markZone, [&](VersionMarker* rec) {
    if (rec->keep <= 0 || !rec->ref) return;
    __builtin_prefetch(rec->ref, 1);
    EntryRef*& slot = pending[next++ % kAhead];
    if (slot) slot->b.referenced = 1;
    slot = rec->ref;
  });
  for (EntryRef* ref : pending)
    if (ref) ref->b.referenced = 1;
}

void DumpVMAlloc(infstr inf) {
  if (!inf) return;
  infstrcat(inf, "\rVersionMarkers\rlockstate.[pos] (ref) or >>other >>next\r");
  char line[120];
  EachPoolRecord<VersionMarker>(markZone, [&](VersionMarker* rec) {
    auto addr = [](const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); };
    if (rec->keep < 0)
      std::snprintf(line, sizeof line, "%hd.[%lx] >>%lx >>%lx\r", static_cast<short>(-rec->keep), addr(rec),
                    addr(rec->ref), addr(rec->next));
    else
      std::snprintf(line, sizeof line, "%hd.[%lx] (%lx) >>%lx\r", static_cast<short>(rec->keep), addr(rec),
                    addr(rec->ref), addr(rec->next));
    infstrcat(inf, line);
  });
}

// ---- Inherit records ----

void UntrashInherit(InheritRec* refref) { AddShare(refref); }

void FreeInherit(InheritRec* refref) { DropShare(refref, [](InheritRec* rec) { InheritRecFree(rec); }); }

InheritRec* AppendInheritRecs(InheritRec* one, InheritRec* appendToOne) {
  if (!appendToOne) return one;
  UntrashInherit(appendToOne);
  if (!one) return appendToOne;
  InheritRec* join = InheritRecMalloc();
  if (!join) {
    FreeInherit(appendToOne);
    return one;
  }
  join->keep = -1;
  join->next = one;
  join->ref = reinterpret_cast<EntryRef*>(appendToOne);
  return join;
}

InheritRec* PreceedInheritsWithRef(InheritRec* inh, EntryRef* ref) {
  InheritRec* leaf = InheritRecMalloc();
  if (!leaf) return inh;
  leaf->ref = ref;
  leaf->keep = 1;
  leaf->next = inh;
  return leaf;
}

SInt16 EqualInheritRecs(InheritRec* refref1, InheritRec* refref2) {
  PendingStack<InheritRec> pending1, pending2;
  InheritRec* a = refref1;
  InheritRec* b = refref2;
  for (;;) {
    while (a && b) {
      if ((a->keep < 0) != (b->keep < 0)) return 0;
      if (a->keep < 0) {
        pending1.push(Second(a));
        pending2.push(Second(b));
      } else if (!ReferenceSameEntry(a->ref, b->ref)) {
        return 0;
      }
      a = a->next;
      b = b->next;
    }
    if (a || b) return 0;
    if (pending1.empty()) return 1;
    a = pending1.pop();
    b = pending2.pop();
  }
}

InheritRec* InheritRecMalloc() {
  if (!infoZone) return nullptr;
  auto* block = static_cast<char*>(ExpZoneMalloc(infoZone, kRootWordSize + sizeof(InheritRec)));
  if (!block) return nullptr;
  auto* rec = reinterpret_cast<InheritRec*>(block + kRootWordSize);
  RootWord(rec) = 0;
  *rec = InheritRec{};
  infoAllocCount++;
  return rec;
}

void InheritRecFree(InheritRec* ref) {
  if (ref && infoZone && ExpZoneFree(infoZone, RootWordBlock(ref))) infoAllocCount--;
}

void InitInheritRootMarks() {
  EachPoolRecord<InheritRec>(infoZone, [](InheritRec* rec) { RootWord(rec) = rec->keep; });
}

void DoInheritRoots() {
  EachPoolRecord<InheritRec>(infoZone, [](InheritRec* rec) {
    if (RootWord(rec) > 0) UseInheritAsRoot(rec);
  });
}

void UseInheritAsRoot(InheritRec* rec) {
  if (rec && rec->keep > 0 && rec->ref) rec->ref->b.referenced = 1;
}

void DecrementRootStatus(InheritRec* rec) {
  EachLeaf(rec, [](InheritRec* leaf) {
    RootWord(leaf)--;
    return true;
  });
}
