// The pools of an open script: token-value arrays, inline entries, version
// markers, inherit records and token addresses, created by `InitMiscZones`
// when a script opens and closed with everything in them by
// `CloseMiscZones`. Also the stack of saved reader request flags and the
// pool of reusable scratch lists.
//
// Markers, inherit records and token-value arrays carry a hidden root word
// in front of the record, used by the reference purge (and, for an array,
// saying whether a caller owns it). On this host the root word takes 8
// bytes so that the record behind it stays aligned.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/system/ExpRandom.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"

struct EntryRef;
struct InlineEntryType;

constexpr SInt32 kRootWordSize = 8;

// The root word of a pooled record or array; as wide as the widest share
// count it is set from.
inline SInt32& RootWord(void* rec) {
  return *reinterpret_cast<SInt32*>(static_cast<char*>(rec) - kRootWordSize);
}
// The pool block that holds a rooted record.
inline void* RootWordBlock(void* rec) { return static_cast<char*>(rec) - kRootWordSize; }

extern ExpZoneRec* tokenValues;
extern ExpZoneRec* inlineZone;
extern ExpZoneRec* markZone;
extern ExpZoneRec* infoZone;
extern ExpZoneRec* addresses;

// Blocks in use, for diagnostics.
extern SInt32 tvAlloc;
extern SInt32 markAllocCount;
extern SInt32 infoAllocCount;
extern SInt32 addrAllocCount;
extern SInt32 inlineAllocCount;

// While set, `TVAlloc` takes arrays from the C heap; their owner frees them
// with std::free(TVHeapBlock(array)) and never with `FreeToks`.
extern Boolean g_bSkipTvAlloc;

// The script language's random generator, made with the first pools.
extern ExpRandomRec* scriptRandom;

void InitMiscZones();
void CloseMiscZones();

// Token-value arrays. `size` is in bytes.
TokenValue* TVAlloc(SInt32 size);
void TVFree(TokenValue* tv);
// The bytes of the array's block less the root word.
SInt32 ValidateTV(TokenValue* tv);
void SetTVNonRoot(TokenValue* tv);
void SetTVRefs(TokenValue* tok, SInt16 count, SInt16 on);
void DoTVRoots();
void UseTVAsRoot(TokenValue* tv, SInt16 count);
void DumpTVAllocation(infstr inf);
inline void* TVHeapBlock(TokenValue* tv) { return RootWordBlock(tv); }

// Token addresses and inline entries, counted in their pools' counters.
TokAddrRec* TokAddrMalloc();
void TokAddrFree(TokAddrRec* addr);
InlineEntryType* InlineEntryMalloc();
void InlineEntryFree(InlineEntryType* entry);

// The saved reader request flags.
extern ZYMList flagRecList;
void InitConfigFlags();
void SaveFlag();
void RestFlag();
// Saves the request flags and restores them on every way out, a cancel
// included.
struct SavedFlags {
  SavedFlags() { SaveFlag(); }
  ~SavedFlags() { RestFlag(); }
  SavedFlags(const SavedFlags&) = delete;
  SavedFlags& operator=(const SavedFlags&) = delete;
};

// Scratch lists lent from a pool of slots.
struct ListAvailStruct {
  ZYMList list;
  SInt16 used;
};
constexpr SInt16 kQuickAvailLists = 10;
extern ListAvailStruct quickAvailLists[kQuickAvailLists];

ZYMList ZYM_InitOrUseAvailList(ListAvailStruct* lists, SInt16 count, SInt32 size, SInt16 type,
                               SInt16 listNum);
void ZYM_KillOrAvailList(ListAvailStruct* lists, SInt16 count, ZYMList list);
