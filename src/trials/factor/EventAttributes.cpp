// What output devices read of their stimuli, and the pools of lists.
//
// Partial form until the trial build's work: no value or source list is
// handed out yet, so the readers answer nothing.
#include "trials/factor/EventAttributes.h"

#include "foundations/messages/Messages.h"

namespace factor {

// Bounds-checks reads from lists, answers the attribute readers with empty results, and runs pools
// of reusable lists. A pool slot pairs a list with a used mark: InitOrUseAvailList lends a list
// out, KillOrAvailList takes it back, and KillAllAvailLists ends the pool. FactDoneWithStims and
// FactDoneWithInfoList give lists back to StimLists and InfoLists, so a list borrowed there has to
// come home through them.
char* CheckCountGetFromList(ZYMList values, SInt16 which) {
  if (!values || which < 0 || which >= values->count) return nullptr;
  return static_cast<char*>(GetFromList(values, which));
}

SInt16 FactGetEventAttribute(ZYMList, SInt16, char*, char*) { return 0; }

SInt16 FactGetEventAttributeLists(ZYMList, SInt16, char*, ZYMList* resToks, ZYMList* resInfo) {
  if (resToks) *resToks = nullptr;
  if (resInfo) *resInfo = nullptr;
  return 0;
}

SInt16 FactGetAttribRefList(ZYMList, SInt16, char*, TokenValue** refList) {
  if (refList) *refList = nullptr;
  return 0;
}

SInt16 FactRef2Source(TokenValue*, SInt16, ZYMList* out) {
  if (out) *out = nullptr;
  return 0;
}

void FactLowestLevelSource(ZYMList, SInt16, char* buffer) {
  if (buffer) buffer[0] = 0;
}

void FactDoneWithStims(ZYMList list) {
  if (list) KillOrAvailList(StimLists, kPooledLists, list);
}

void FactDoneWithInfoList(ZYMList list) {
  if (list) KillOrAvailList(InfoLists, kPooledLists, list);
}

void FactDoneWithRefList(TokenValue*) {}

Ptr FactAppendValue(ZYMList, SInt16, ZYMList target) { return reinterpret_cast<Ptr>(target); }

Ptr FactAppendInfo(ZYMList, SInt16, ZYMList target) { return reinterpret_cast<Ptr>(target); }

Ptr FactGetDefSource() { return nullptr; }

SInt16 FactMatchEventIndex(char*) { return -1; }

ZYMList InitOrUseAvailList(ListAvailStruct* pool, SInt16 count, SInt16 itemSize, SInt16 kind, SInt16 growth) {
  for (SInt16 i = 0; i < count; ++i) {
    if (pool[i].used) continue;
    // The list is made at the slot's first use and then kept, with the item size, kind and growth
    // of that first call. A pool therefore has to be asked for the same three values each time.
    if (!pool[i].list) pool[i].list = InitZYMList(itemSize, kind, growth);
    if (!pool[i].list) break;
    pool[i].used = 1;
    return pool[i].list;
  }
  // With all slots lent out the caller gets a list outside the pool; KillOrAvailList finds no slot
  // for it and kills it.
  return InitZYMList(itemSize, kind, growth);
}

void KillOrAvailList(ListAvailStruct* pool, SInt16 count, ZYMList list) {
  if (!list) {
    AssertFailure("list", __LINE__, __FILE__);
    return;
  }
  for (SInt16 i = 0; i < count; ++i)
    if (pool[i].list == list) {
      // Emptied but not killed, so the next borrower starts with no items and needs no new
      // allocation.
      ZeroList(list);
      pool[i].used = 0;
      return;
    }
  KillList(list);
}

void KillAllAvailLists(ListAvailStruct* pool, SInt16 count) {
  for (SInt16 i = 0; i < count; ++i) {
    if (pool[i].used) AssertFailure("!lists[i].used", __LINE__, __FILE__);
    if (pool[i].list) KillList(pool[i].list);
    pool[i] = ListAvailStruct{};
  }
}

}  // namespace factor
