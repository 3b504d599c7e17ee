// What output devices read of their stimuli (see the header).
#include "trials/original/OriginalAttributes.h"

#include <cstring>

#include "runtime/experiment/BuilderManager.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "trials/factor/design/EventAttributes.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/original/OriginalState.h"

namespace original {

namespace {

// 'BREF' hands out bare arrays; their counts stay here until 'BDWR'.
struct RefArray {
  TokenValue* toks;
  // The device gives back only the pointer, while FreeToks also needs the length.
  SInt16 count;
};
ZYMList refArrays = nullptr;

// The one source list 'BS4D' answers: the devices keep it without giving
// it back, so it is the module's, remade on each call.
ZYMList defaultSource = nullptr;

// Leaves the list's items in place, now without shares; each caller must empty, pool or kill the
// list right after.
void ReleaseChains(ZYMList sources) {
  for (SInt16 i = 0; i < sources->count; ++i) FreeInherit(SourceAt(sources, i));
}

}  // namespace

ZYMList NewValueList() { return factor::InitOrUseAvailList(StimLists, kPooledLists, 0, Cstring, 5); }

// The elements are pointers to chains, each with one share that OrigDoneWithInfoList gives back
// before the list returns to the pool.
ZYMList NewSourceList() {
  return factor::InitOrUseAvailList(InfoLists, kPooledLists, sizeof(InheritRec*), structure, 5);
}

InheritRec* SourceAt(ZYMList sources, SInt16 which) {
  // A bad index or missing list gives null. The list stores pointers, so what GetFromList answers
  // has to be followed once more to reach the chain.
  if (!sources || which < 0 || which >= sources->count) return nullptr;
  return *static_cast<InheritRec**>(GetFromList(sources, which));
}

char* CheckCountGetFromList_O(ZYMList values, SInt16 which) { return factor::CheckCountGetFromList(values, which); }

// The caller's buffer must hold kGimsBufferSize bytes, the bound given to the read. On 0 its
// contents are not to be used.
SInt16 GetEventAttribute(ZYMList sources, SInt16 which, char* lookFor, char* buffer) {
  if (!sources || which < 0 || which >= sources->count || !lookFor || !buffer) return 0;
  EntryRef* attr = LocateAttribFromInherit(SourceAt(sources, which), lookFor);
  if (!attr) return 0;
  if (!EntriesToBufferWithVersions(attr, buffer, 0, kGimsBufferSize, appendVersionsHere)) return 0;
  // The text ends in a blank after its last value.
  size_t n = std::strlen(buffer);
  while (n > 0 && buffer[n - 1] == ' ') buffer[--n] = 0;
  return 1;
}

// The two lists run in parallel: item i of resInfo is the source of text i in resToks. A caller
// may pass null for one it does not want; that list is still made, then goes straight back to the
// pool.
SInt16 GetEventAttributeLists(ZYMList sources, SInt16 which, char* lookFor, ZYMList* resToks, ZYMList* resInfo) {
  if (resToks) *resToks = nullptr;
  if (resInfo) *resInfo = nullptr;
  if (!sources || which < 0 || which >= sources->count || !lookFor) return 0;
  EntryRef* attr = LocateAttribFromInherit(SourceAt(sources, which), lookFor);
  if (!attr) return 0;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(attr, &n, appendVersionsHere);
  if (n <= 0) {
    FreeToks(toks, n);
    return 0;
  }
  ZYMList values = NewValueList();
  ZYMList infos = NewSourceList();
  for (SInt16 i = 0; i < n; ++i) {
    if (values) AddToZYMList(values, toks[i].result.string ? toks[i].result.string : "", 0);
    // FreeToks below gives up the tokens' own shares, so each chain kept in the list needs one
    // more, taken only once the add has succeeded.
    if (infos && AddToZYMList(infos, &toks[i].info.refs, 0) >= 0) UntrashInherit(toks[i].info.refs);
  }
  FreeToks(toks, n);
  if (resToks) *resToks = values;
  else if (values) OrigDoneWithStims(values);
  if (resInfo) *resInfo = infos;
  else if (infos) OrigDoneWithInfoList(infos);
  return n;
}

SInt16 OrigGetAttribRefList(ZYMList sources, SInt16 which, char* lookFor, TokenValue** refList) {
  if (refList) *refList = nullptr;
  if (!refList || !sources || which < 0 || which >= sources->count || !lookFor) return 0;
  EntryRef* attr = LocateAttribFromInherit(SourceAt(sources, which), lookFor);
  if (!attr) return 0;
  SInt16 n = 0;
  TokenValue* toks = GetRefsWithVersions(attr, &n, appendVersionsHere);
  if (n <= 0) {
    FreeToks(toks, n);
    return 0;
  }
  if (!refArrays) refArrays = InitZYMList(sizeof(RefArray), structure, 4);
  // Recorded before it is handed out; if that fails the array is freed and the caller gets 0,
  // since OrigDoneWithRefList could not find it later.
  const RefArray held{toks, n};
  if (!refArrays || AddToZYMList(refArrays, &held, 0) < 0) {
    FreeToks(toks, n);
    return 0;
  }
  *refList = toks;
  return n;
}

SInt16 OrigRef2Source(TokenValue* toks, SInt16 which, ZYMList* out) {
  if (out) *out = nullptr;
  if (!toks || !out || which < 0) return 0;
  if (refArrays) {
    // Only what 'BREF' handed out is known to be long enough.
    for (SInt16 i = 0; i < refArrays->count; ++i) {
      const auto* held = static_cast<RefArray*>(GetFromList(refArrays, i));
      // For an array handed out with 3 references, index 2 is the last accepted and 3 answers 0.
      if (held->toks == toks && which >= held->count) return 0;
    }
  }
  EntryRef* ref = factor::RefValue(toks[which]);
  if (!ref) return 0;
  ZYMList list = NewSourceList();
  if (!list) return 0;
  // A new chain that starts at the referenced entry. The list owns it, and the caller gives both
  // back through OrigDoneWithInfoList.
  InheritRec* chain = PreceedInheritsWithRef(nullptr, ref);
  AddToZYMList(list, &chain, 0);
  *out = list;
  return 1;
}

void LowestLevelSource(ZYMList sources, SInt16 which, char* buffer) {
  if (!buffer) return;
  // Emptied first, so the caller reads an empty name when the source has no location.
  buffer[0] = 0;
  EntryRef* where = GetActualLocationFromInherit(SourceAt(sources, which));
  if (where) GetEntryName(buffer, where);
}

void OrigDoneWithStims(ZYMList list) {
  if (list) factor::KillOrAvailList(StimLists, kPooledLists, list);
}

void OrigDoneWithInfoList(ZYMList list) {
  // The default source stays with the module: putting it into the pool would let NewSourceList
  // hand it out while defaultSource still points to it.
  if (!list || list == defaultSource) return;
  ReleaseChains(list);
  factor::KillOrAvailList(InfoLists, kPooledLists, list);
}

void OrigDoneWithRefList(TokenValue* toks) {
  if (!toks || !refArrays) return;
  for (SInt16 i = 0; i < refArrays->count; ++i) {
    // Copied out because RemoveListItem drops the record the pointer and count come from. An array
    // that is not on record is left alone.
    const RefArray held = *static_cast<RefArray*>(GetFromList(refArrays, i));
    if (held.toks != toks) continue;
    RemoveListItem(refArrays, i);
    FreeToks(held.toks, held.count);
    return;
  }
}

Ptr OrigAppendValue(ZYMList values, SInt16 which, ZYMList target) {
  // Callers must go on with the returned list, as a null target is replaced by a new one. It comes
  // back even when `which` has no text and nothing was added.
  if (!target) target = NewValueList();
  const char* text = CheckCountGetFromList_O(values, which);
  if (target && text) AddToZYMList(target, text, 0);
  return reinterpret_cast<Ptr>(target);
}

Ptr OrigAppendInfo(ZYMList sources, SInt16 which, ZYMList target) {
  if (!target) target = NewSourceList();
  if (target && sources && which >= 0 && which < sources->count) {
    InheritRec* chain = SourceAt(sources, which);
    // The source list keeps its own share, so both lists can be given back independently and in
    // either order.
    if (AddToZYMList(target, &chain, 0) >= 0) UntrashInherit(chain);
  }
  return reinterpret_cast<Ptr>(target);
}

Ptr OrigGetDefSource() {
  if (!defaultSource) defaultSource = InitZYMList(sizeof(InheritRec*), structure, 1);
  if (!defaultSource) return nullptr;
  // Each call remakes the same list, so chains read from an earlier answer must not be used after
  // the next call. Without an experiment entry the list comes back empty.
  ReleaseChains(defaultSource);
  ZeroList(defaultSource);
  if (EntryRef* exp = ExperimentEntry()) {
    InheritRec* chain = PreceedInheritsWithRef(nullptr, exp);
    AddToZYMList(defaultSource, &chain, 0);
  }
  return reinterpret_cast<Ptr>(defaultSource);
}

// The answer equals the event's number in the trial, as slot 0 holds "START" and token i has slot
// i + 1. When two events share a name, the earlier one is found.
SInt16 OrigMatchEventIndex(char* name) {
  if (!eventNames || !name) return -1;
  for (SInt16 i = 0; i < eventNames->count; ++i)
    if (factor::SameText(static_cast<char*>(GetFromList(eventNames, i)), name)) return i;
  return -1;
}

// Also frees arrays the devices have not given back, so it must run after their last use. The
// pointers are reset to null, and later calls can make the lists again.
void FreeDeviceLists() {
  if (refArrays) {
    for (SInt16 i = 0; i < refArrays->count; ++i) {
      const RefArray held = *static_cast<RefArray*>(GetFromList(refArrays, i));
      FreeToks(held.toks, held.count);
    }
    KillList(refArrays);
    refArrays = nullptr;
  }
  if (defaultSource) {
    ReleaseChains(defaultSource);
    KillList(defaultSource);
    defaultSource = nullptr;
  }
}

}  // namespace original
