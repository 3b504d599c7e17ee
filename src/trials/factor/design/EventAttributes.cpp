// What output devices read of their stimuli, and the pools of lists.
#include "trials/factor/design/EventAttributes.h"

#include <vector>

#include "foundations/messages/Messages.h"
#include "runtime/experiment/BuilderManager.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "trials/factor/engine/FactorEngine.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/design/TrialAttributes.h"

namespace factor {

namespace {

// The reference lists handed out with their counts, so that every one of
// them is released however many there are.
struct HandedRefs {
  // The key of the record: a list is recognised by its address alone.
  TokenValue* toks;
  // The full count, which the list's own byte cannot hold above 255: for 300 references the byte
  // says 255 and this says 300.
  SInt16 count;
};
std::vector<HandedRefs>& Handed() {
  static std::vector<HandedRefs> handed;
  return handed;
}

// The list's items are themselves pointers, hence the extra dereference. The chain stays owned by
// the list; null stands for a missing list or an index out of range.
InheritRec* ChainAt(ZYMList sources, SInt16 which) {
  if (!sources || which < 0 || which >= sources->count) return nullptr;
  return *static_cast<InheritRec**>(GetFromList(sources, which));
}

// The attribute for the chain: the factor-table cells of the entry where
// the value lives first, then along the chain.
EntryRef* FindForChain(InheritRec* chain, const char* name) {
  if (!chain || !name) return nullptr;
  // A missing attribute is a normal answer here, so the lookups report nothing.
  QuietReads quiet;
  EntryRef* actual = GetActualLocationFromInherit(chain);
  EntryRef* attr = actual && LocateAttribInFactorTable ? LocateAttribInFactorTable(actual, name) : nullptr;
  return attr ? attr : LocateAttribFromInherit(chain, name);
}

ZYMList PooledValues() { return InitOrUseAvailList(StimLists, kPooledLists, 0, Cstring, 5); }
ZYMList PooledInfos(SInt16 growth = 5) {
  return InitOrUseAvailList(InfoLists, kPooledLists, sizeof(InheritRec*), structure, growth);
}

// The list takes over the chain. If it cannot be stored it is freed at once, so callers need not
// check.
void AddChain(ZYMList list, InheritRec* chain) {
  if (AddToZYMList(list, &chain, 0) < 0) FreeInherit(chain);
}

}  // namespace

// The text returned lies inside the list and is valid only while the list is unchanged.
char* CheckCountGetFromList(ZYMList values, SInt16 which) {
  if (!values || which < 0 || which >= values->count) return nullptr;
  return static_cast<char*>(GetFromList(values, which));
}

// Passes `eventVmPtr`, so what a device reads during an event's build counts among the attributes
// its reuse depends on.
SInt16 FactGetEventAttribute(ZYMList sources, SInt16 which, char* lookFor, char* buffer) {
  EntryRef* attr = FindForChain(ChainAt(sources, which), lookFor);
  if (!attr || !buffer) return 0;
  return GetIMSString(attr, nullptr, buffer, lookFor, eventVmPtr);
}

// Fills two parallel lists: item `i` of both comes from the same token, as text and as the chain
// it was found through. Both results are null when the answer is 0 for want of an attribute or
// tokens. The lists come from the pools and go back through FactDoneWithStims and
// FactDoneWithInfoList.
SInt16 FactGetEventAttributeLists(ZYMList sources, SInt16 which, char* lookFor, ZYMList* resToks, ZYMList* resInfo) {
  if (resToks) *resToks = nullptr;
  if (resInfo) *resInfo = nullptr;
  EntryRef* attr = FindForChain(ChainAt(sources, which), lookFor);
  if (!attr) return 0;
  SInt16 n = 0;
  TokenValue* toks = GetToksWithVersions(attr, &n, eventVmPtr);
  if (!toks || n <= 0) {
    if (toks) FreeToks(toks, n);
    return 0;
  }
  ZYMList values = PooledValues();
  ZYMList infos = PooledInfos();
  infstr text = newinfstr(50);
  for (SInt16 i = 0; i < n && values && infos && text; ++i) {
    zeroinf(text);
    TokenValuesToInfStr(&toks[i], 1, text, 1);
    AddToZYMList(values, inftext(text), 0);
    InheritRec* chain = toks[i].info.refs;
    // The chain is to outlive its token, so this is called before FreeToks releases the tokens;
    // FactDoneWithInfoList frees the chain later.
    UntrashInherit(chain);
    AddChain(infos, chain);
  }
  if (text) tossinfstr(text);
  FreeToks(toks, n);
  if (resToks) *resToks = values;
  if (resInfo) *resInfo = infos;
  return infos ? infos->count : 0;
}

// The caller gives the list back through FactDoneWithRefList. This read passes no marker chain, so
// it is not recorded for reuse.
SInt16 FactGetAttribRefList(ZYMList sources, SInt16 which, char* lookFor, TokenValue** refList) {
  if (refList) *refList = nullptr;
  EntryRef* attr = FindForChain(ChainAt(sources, which), lookFor);
  if (!attr) return 0;
  SInt16 n = 0;
  TokenValue* toks = GetRefsWithVersions(attr, &n, nullptr);
  if (!toks || n <= 0 || !refList) {
    if (toks) FreeToks(toks, n);
    return 0;
  }
  // The first element's byte keeps the count as far as it goes; the full
  // count is kept here.
  toks[0].shouldFree = static_cast<UInt8>(n > 255 ? 255 : n);
  Handed().push_back({toks, n});
  *refList = toks;
  return n;
}

SInt16 FactRef2Source(TokenValue* toks, SInt16 which, ZYMList* out) {
  if (out) *out = nullptr;
  SInt16 count = -1;
  // The upper bound is checked only for a list found here; for any other the count stays -1 and
  // only a negative index is refused.
  for (const HandedRefs& h : Handed())
    if (h.toks == toks) count = h.count;
  if (!toks || which < 0 || (count >= 0 && which >= count) || !out) return 0;
  ZYMList infos = PooledInfos(1);
  if (!infos) return 0;
  // The new chain has a single link, the referenced entry, and inherits nothing from the levels
  // above the event.
  AddChain(infos, PreceedInheritsWithRef(nullptr, RefValue(toks[which])));
  *out = infos;
  return 1;
}

// Looks at the first source only, and leaves an empty string when there is none.
void FactLowestLevelSource(ZYMList sources, SInt16, char* buffer) {
  if (!buffer) return;
  buffer[0] = 0;
  InheritRec* chain = ChainAt(sources, 0);
  EntryRef* actual = chain ? GetActualLocationFromInherit(chain) : nullptr;
  if (actual) GetEntryName(buffer, actual);
}

void FactDoneWithStims(ZYMList list) {
  if (list) KillOrAvailList(StimLists, kPooledLists, list);
}

void FactDoneWithInfoList(ZYMList list) {
  if (!list) {
    AssertFailure("list", __LINE__, __FILE__);
    return;
  }
  // The chains go first, because emptying the list drops the pointers without freeing what they
  // point to.
  for (SInt16 i = 0; i < list->count; ++i) FreeInherit(*static_cast<InheritRec**>(GetFromList(list, i)));
  KillOrAvailList(InfoLists, kPooledLists, list);
}

void FactDoneWithRefList(TokenValue* toks) {
  if (!toks) return;
  auto& handed = Handed();
  for (size_t i = 0; i < handed.size(); ++i)
    if (handed[i].toks == toks) {
      FreeToks(toks, handed[i].count);
      // The record must go with the list: a later list could get the same address and would then
      // be freed with the old count.
      handed.erase(handed.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  FreeToks(toks, toks[0].shouldFree);
}

// A null target starts a new pooled list, so the caller must keep the returned pointer. An index
// out of range adds nothing.
Ptr FactAppendValue(ZYMList values, SInt16 which, ZYMList target) {
  if (!target) target = PooledValues();
  const char* value = CheckCountGetFromList(values, which);
  if (target && value) AddToZYMList(target, value, 0);
  return reinterpret_cast<Ptr>(target);
}

Ptr FactAppendInfo(ZYMList sources, SInt16 which, ZYMList target) {
  if (!target) target = PooledInfos();
  InheritRec* chain = ChainAt(sources, which);
  if (target && chain) {
    // The same chain is then held by both lists, and each frees its items when done; hence this
    // call before the second one takes it.
    UntrashInherit(chain);
    AddChain(target, chain);
  }
  return reinterpret_cast<Ptr>(target);
}

// Builds a list with one chain, the count entry in front of the experiment. When both are the same
// entry it appears only once.
Ptr FactGetDefSource() {
  ZYMList infos = PooledInfos();
  if (!infos) return nullptr;
  EntryRef* experiment = ExperimentEntry();
  InheritRec* chain = PreceedInheritsWithRef(nullptr, experiment);
  if (factorCountEntry && !ReferenceSameEntry(factorCountEntry, experiment))
    chain = PreceedInheritsWithRef(chain, factorCountEntry);
  AddChain(infos, chain);
  return reinterpret_cast<Ptr>(infos);
}

// "START" is 0 and the trial's first event 1. Of equal names the earliest wins, and -1 means no
// match.
SInt16 FactMatchEventIndex(char* name) {
  if (!factorEventNames || !name) return -1;
  for (SInt16 i = 0; i < factorEventNames->count; ++i)
    if (SameText(static_cast<const char*>(GetFromList(factorEventNames, i)), name)) return i;
  return -1;
}

// Takes the first free slot and creates its list on first use. A reused list keeps the item size
// and kind it was made with, so one pool must serve one kind only. When all slots are taken, the
// list returned belongs to no pool.
ZYMList InitOrUseAvailList(ListAvailStruct* pool, SInt16 count, SInt16 itemSize, SInt16 kind, SInt16 growth) {
  for (SInt16 i = 0; i < count; ++i) {
    if (pool[i].used) continue;
    if (!pool[i].list) pool[i].list = InitZYMList(itemSize, kind, growth);
    if (!pool[i].list) break;
    pool[i].used = 1;
    return pool[i].list;
  }
  return InitZYMList(itemSize, kind, growth);
}

// The address decides: a pooled list is emptied and its slot freed for the next user, while one
// made when the pool was full is destroyed.
void KillOrAvailList(ListAvailStruct* pool, SInt16 count, ZYMList list) {
  if (!list) {
    AssertFailure("list", __LINE__, __FILE__);
    return;
  }
  for (SInt16 i = 0; i < count; ++i)
    if (pool[i].list == list) {
      ZeroList(list);
      pool[i].used = 0;
      return;
    }
  KillList(list);
}

// A list still in use is reported but destroyed all the same, so pointers to it must not be used
// afterwards. The slots are reset and the pool can be filled again.
void KillAllAvailLists(ListAvailStruct* pool, SInt16 count) {
  for (SInt16 i = 0; i < count; ++i) {
    if (pool[i].used) AssertFailure("!lists[i].used", __LINE__, __FILE__);
    if (pool[i].list) KillList(pool[i].list);
    pool[i] = ListAvailStruct{};
  }
}

}  // namespace factor
