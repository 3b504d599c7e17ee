// The pools of an open script, the saved request flags and the scratch
// list pool. See ValuePools.h.
#include "script/values/ValuePools.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/Beep.h"
#include "platform/time/Clock.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/DataFiles.h"
#include "script/read/EntryTable.h"

// Keeps the memory pools of an open script, together with counters of the blocks in use, the stack
// of saved request flags and the lending of scratch lists. `InitMiscZones` must run before the
// allocators can deliver from a pool, and `CloseMiscZones` drops each pool with its contents and
// zeroes its counter. Token-value arrays carry a root word that `DoTVRoots` reads to decide how
// their references count in the purge. `SaveFlag` and `RestFlag` work as a strict last-in,
// first-out pair on `ssfRec`.
ExpZoneRec* tokenValues = nullptr;
ExpZoneRec* inlineZone = nullptr;
ExpZoneRec* markZone = nullptr;
ExpZoneRec* infoZone = nullptr;
ExpZoneRec* addresses = nullptr;

SInt32 tvAlloc = 0;
SInt32 markAllocCount = 0;
SInt32 infoAllocCount = 0;
SInt32 addrAllocCount = 0;
SInt32 inlineAllocCount = 0;

Boolean g_bSkipTvAlloc = 0;
ExpRandomRec* scriptRandom = nullptr;

ZYMList flagRecList = nullptr;
ListAvailStruct quickAvailLists[kQuickAvailLists] = {};

namespace {

constexpr SInt32 kTokenValueZoneSize = 40000;
constexpr SInt32 kInlineZoneSize = 8000000;
constexpr SInt32 kMarkZoneSize = 3200000;
constexpr SInt32 kInfoZoneSize = 200000;
constexpr SInt32 kAddressZoneSize = 600000;

constexpr SInt16 kFloatingList = 64;

// The stack of saved request flags; it outlives every script.
void MakeFlagStack() {
  // An existing stack is kept with the flags it holds, so calling this again loses nothing.
  if (!flagRecList) flagRecList = InitZYMList(sizeof(SaveStateFlags), kFloatingList, 20);
}

// The zone comes by reference so that the global itself becomes null; a late free then finds no
// pool and cannot push the zeroed counter below zero.
void CloseZone(ExpZoneRec*& zone, SInt32& counter) {
  if (zone) CloseExpZone(zone);
  zone = nullptr;
  counter = 0;
}

}  // namespace

// Each pool is made only when absent, so a second call keeps open pools and tries again for one
// that could not be made.
void InitMiscZones() {
  MakeFlagStack();
  if (!scriptRandom) scriptRandom = ExpNewRandom(static_cast<SInt32>(TickCount()));
  // Made without a block size, unlike the other pools, because token-value arrays differ in
  // length.
  if (!tokenValues) tokenValues = NewExpZone(kTokenValueZoneSize);
  if (!inlineZone)
    inlineZone = CreateExpZone(kInlineZoneSize, 0, static_cast<short>(sizeof(InlineEntryType)));
  if (!markZone)
    markZone = CreateExpZone(kMarkZoneSize, 0, static_cast<short>(sizeof(VersionMarker)));
  if (!infoZone)
    infoZone = CreateExpZone(kInfoZoneSize, 0, static_cast<short>(kRootWordSize + sizeof(InheritRec)));
  if (!addresses)
    addresses = CreateExpZone(kAddressZoneSize, 0, static_cast<short>(sizeof(TokAddrRec)));
}

void CloseMiscZones() {
  // Before the references are purged: the cache gives back its shares.
  EmptyFileRefs();
  // The index remembers markers by address, and closing the pool frees them without passing
  // through `MarkerFree`, which would otherwise tell it.
  ForgetVersionMarkerIndex();
  CloseZone(markZone, markAllocCount);
  CloseZone(infoZone, infoAllocCount);
  CloseZone(addresses, addrAllocCount);
  CloseZone(tokenValues, tvAlloc);
  CloseZone(inlineZone, inlineAllocCount);
  // The registries name entries of the closing script.
  if (ListOfLists) KillList(ListOfLists);
  ListOfLists = nullptr;
  if (ListOfCrosses) KillList(ListOfCrosses);
  ListOfCrosses = nullptr;
}

// The caller gets the address just behind the root word: a request for 48 bytes takes a block of
// 56 and returns its byte 8. A negative size counts as 0 and still yields a block with a root
// word.
TokenValue* TVAlloc(SInt32 size) {
  if (size < 0) size = 0;
  char* block;
  if (g_bSkipTvAlloc) {
    // Heap arrays need no open pool and stay out of `tvAlloc`; only this path clears the values.
    block = static_cast<char*>(std::calloc(1, static_cast<size_t>(size + kRootWordSize)));
  } else {
    if (!tokenValues) return nullptr;
    block = static_cast<char*>(ExpZoneMalloc(tokenValues, size + kRootWordSize));
    if (block) tvAlloc++;
  }
  if (!block) return nullptr;
  auto* tv = reinterpret_cast<TokenValue*>(block + kRootWordSize);
  // A new array starts as owned by its caller; `SetTVNonRoot` clears the word once that no longer
  // holds.
  RootWord(tv) = 1;
  return tv;
}

void TVFree(TokenValue* tv) {
  if (!tv || !tokenValues) return;
  if (ExpZoneFree(tokenValues, TVHeapBlock(tv))) tvAlloc--;
}

SInt32 ValidateTV(TokenValue* tv) {
  if (!tv || !tokenValues) return 0;
  SInt32 size = CheckAllocInExpZone(tokenValues, TVHeapBlock(tv), 1);
  // A block of 56 bytes gives 48, while an empty array, whose block is the root word alone, gives
  // 0 just like an unknown one.
  return size > kRootWordSize ? size - kRootWordSize : 0;
}

void SetTVNonRoot(TokenValue* tv) {
  if (tv) RootWord(tv) = 0;
}

// With `on` at 1 the referenced entries are marked, at 2 the inherit records are used as roots
// too, and at 0 one share is taken off the root word of each inherit leaf. Those words must first
// be filled by `InitInheritRootMarks` and are judged afterwards by `DoInheritRoots`: a leaf with
// `keep` 3 held by two unowned arrays ends at 1 and still marks its entry, but with three such
// arrays it ends at 0 and does not.
void SetTVRefs(TokenValue* tok, SInt16 count, SInt16 on) {
  if (!tok) return;
  for (SInt16 i = 0; i < count; i++) {
    TokenValue& v = tok[i];
    if (on) {
      if (v.flags == reference_tok_info && v.result.ref) v.result.ref->b.referenced = 1;
      if (on > 1 && v.info.refs) UseInheritAsRoot(v.info.refs);
    } else if (v.info.refs) {
      DecrementRootStatus(v.info.refs);
    }
  }
}

void DoTVRoots() {
  ExpZoneRec* zone = tokenValues;
  SInt32 size = 0;
  for (LogicalAddress p = GetNextZoneItem(&zone, nullptr, &size); p;
       p = GetNextZoneItem(&zone, p, &size)) {
    auto* tv = reinterpret_cast<TokenValue*>(static_cast<char*>(p) + kRootWordSize);
    // The array stores no element count, so it is derived from the block size; an empty array
    // gives 0 and nothing is visited.
    auto count = static_cast<SInt16>((size - kRootWordSize) / static_cast<SInt32>(sizeof(TokenValue)));
    SetTVRefs(tv, count, RootWord(tv));
  }
}

void UseTVAsRoot(TokenValue* tv, SInt16 count) { SetTVRefs(tv, count, 2); }

void DumpTVAllocation(infstr inf) {
  if (!tokenValues || !inf) return;
  infstrcat(inf, "\rToken Values\r[pos]:count <t=value>\r");
  ExpZoneRec* zone = tokenValues;
  SInt32 size = 0;
  // Holds the longest piece written below, a string cut to 500 characters with its prefix and
  // quotes.
  char line[600];
  for (LogicalAddress p = GetNextZoneItem(&zone, nullptr, &size); p;
       p = GetNextZoneItem(&zone, p, &size)) {
    auto* tv = reinterpret_cast<TokenValue*>(static_cast<char*>(p) + kRootWordSize);
    auto count = static_cast<SInt16>((size - kRootWordSize) / static_cast<SInt32>(sizeof(TokenValue)));
    std::snprintf(line, sizeof line, "[%lx]:%hd ", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(tv)), count);
    infstrcat(inf, line);
    for (SInt16 i = 0; i < count; i++) {
      const TokenValue& v = tv[i];
      if (v.flags == reference_tok_info)
        std::snprintf(line, sizeof line, " r=%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v.result.ref)));
      else if (v.flags == number_tok_info)
        std::snprintf(line, sizeof line, " n=%f", static_cast<double>(v.result.number));
      else
        std::snprintf(line, sizeof line, " s=\"%.500s\"", v.result.string ? v.result.string : "");
      infstrcat(inf, line);
    }
    infstrcat(inf, "\r");
  }
}

TokAddrRec* TokAddrMalloc() {
  if (!addresses) return nullptr;
  auto* addr = static_cast<TokAddrRec*>(ExpZoneMalloc(addresses, sizeof(TokAddrRec)));
  if (!addr) return nullptr;
  addrAllocCount++;
  addr->from = nullptr;
  addr->index = 0;
  return addr;
}

void TokAddrFree(TokAddrRec* addr) {
  if (addr && addresses && ExpZoneFree(addresses, addr)) addrAllocCount--;
}

InlineEntryType* InlineEntryMalloc() {
  if (!inlineZone) return nullptr;
  auto* entry = static_cast<InlineEntryType*>(ExpZoneMalloc(inlineZone, sizeof(InlineEntryType)));
  if (!entry) return nullptr;
  inlineAllocCount++;
  std::memset(static_cast<void*>(entry), 0, sizeof(InlineEntryType));
  return entry;
}

void InlineEntryFree(InlineEntryType* entry) {
  if (entry && inlineZone && ExpZoneFree(inlineZone, entry)) inlineAllocCount--;
}

// Saved flags are thrown away as well, so this must not run between a `SaveFlag` and its
// `RestFlag`.
void InitConfigFlags() {
  if (flagRecList)
    ZeroList(flagRecList);
  else
    MakeFlagStack();
  ssf = &ssfRec;
  std::memset(&ssfRec, 0, sizeof ssfRec);
}

void SaveFlag() {
  // Made here only when nothing made it before; the flags in force belong
  // to the read under way and are saved as they are.
  MakeFlagStack();
  if (flagRecList) AddToZYMList(flagRecList, &ssfRec, 0);
  // The nested read starts with no request set, whatever the outer read had asked for.
  std::memset(&ssfRec, 0, sizeof ssfRec);
}

void RestFlag() {
  // A restore without a matching save leaves the flags in force untouched.
  if (!flagRecList || flagRecList->count == 0) {
    SysBeep(10);
    return;
  }
  SInt16 last = static_cast<SInt16>(flagRecList->count - 1);
  FreezeList(flagRecList);
  // The newest record is copied out before it is removed; after saves A and B the count is 2, so
  // item 1, B, comes back first.
  std::memcpy(&ssfRec, GetFromList(flagRecList, last), sizeof ssfRec);
  ThawList(flagRecList);
  RemoveListItem(flagRecList, last);
}

// A slot's list keeps the size and type of its first request, so users of one slot array must ask
// for the same kind. When every slot is lent, the caller gets a list of its own.
ZYMList ZYM_InitOrUseAvailList(ListAvailStruct* lists, SInt16 count, SInt32 size, SInt16 type,
                               SInt16 listNum) {
  for (SInt16 i = 0; i < count; i++) {
    ListAvailStruct& slot = lists[i];
    if (slot.used) continue;
    if (!slot.list) slot.list = InitZYMList(static_cast<SInt16>(size), type, listNum);
    // The slot is still unused here, so a later request can try it again.
    if (!slot.list) return nullptr;
    slot.used = 1;
    // A pooled list stays fixed between lends (blocks never move here): it
    // is made fixed once, not again at every lend and return.
    if (slot.list->flags & LIST_FLAG_FLOATING) EndowList(slot.list, kFloatingList, 0);
    return slot.list;
  }
  return InitZYMList(static_cast<SInt16>(size), type, listNum);
}

void ZYM_KillOrAvailList(ListAvailStruct* lists, SInt16 count, ZYMList list) {
  if (!list) return;
  for (SInt16 i = 0; i < count; i++) {
    if (lists[i].list == list) {
      lists[i].used = 0;
      // Emptied on return, so the next borrower starts with no items; the list itself stays in its
      // slot.
      ZeroList(list);
      return;
    }
  }
  // No slot holds this list, so it was made for one caller and ends here.
  KillList(list);
}
