// Preparing trials, the trial zone and the running trial's position; the
// opening, runs and end of the experiment are in ExperimentRuns.cpp.
#include "runtime/experiment/ExperimentLifeCycle.h"

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/system/TimingRecords.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialPreparation.h"

ZYMList TrialList = nullptr;
SInt16 tr = 0;
ExpZoneRec* EM_TrialZone = nullptr;

namespace {

// The reserve: free lists of trial-zone blocks by payload size, linked
// through their first word. A block on a list stays allocated in the zone;
// its second word holds a mark while it is on a list, so a block freed
// twice is reported instead of being handed out twice.
struct ReserveList {
  SInt32 size;
  Ptr head;
};
constexpr int kReserveSizes = 16;
constexpr UInt64 kReservedMark = 0x52455345525645ULL;
ReserveList reserve[kReserveSizes];
int reserveSizes = 0;
UInt32 zoneAllocations = 0;

void ForgetReserve() {
  reserveSizes = 0;
  for (ReserveList& list : reserve) list = ReserveList{};
}

Ptr& NextOf(Ptr block) { return *reinterpret_cast<Ptr*>(block); }
UInt64& MarkOf(Ptr block) { return *reinterpret_cast<UInt64*>(block + sizeof(Ptr)); }

// The list of blocks of exactly `size` bytes, made when there is room.
ReserveList* ListOf(SInt32 size) {
  for (int i = 0; i < reserveSizes; ++i)
    if (reserve[i].size == size) return &reserve[i];
  if (reserveSizes == kReserveSizes) return nullptr;
  reserve[reserveSizes] = ReserveList{size, nullptr};
  return &reserve[reserveSizes++];
}

Ptr TakeReserved(SInt32 size) {
  ReserveList* best = nullptr;
  for (int i = 0; i < reserveSizes; ++i)
    if (reserve[i].head && reserve[i].size >= size && (!best || reserve[i].size < best->size)) best = &reserve[i];
  if (!best) return nullptr;
  Ptr block = best->head;
  best->head = NextOf(block);
  MarkOf(block) = 0;
  return block;
}

// Whether the block went into the reserve (blocks under two words do not).
bool GiveReserved(Ptr block) {
  const SInt32 size = CheckAllocInExpZone(EM_TrialZone, block, 0);
  if (size < static_cast<SInt32>(sizeof(Ptr) + sizeof(UInt64))) return false;
  ReserveList* list = ListOf(size);
  if (!list) return false;
  NextOf(block) = list->head;
  MarkOf(block) = kReservedMark;
  list->head = block;
  return true;
}

// The bracket of a preparation: timed under 'INIT', with failed
// allocations offering Cancel; both are put back even when a cancel
// unwinds through it.
class PreparationScope {
 public:
  PreparationScope() : saved_(MemFailCancelEnable) {
    StartTimedProcedure(0, 'INIT');
    MemFailCancelEnable = 1;
  }
  ~PreparationScope() {
    MemFailCancelEnable = saved_;
    EndTimedProcedure(0, 'INIT');
  }
  PreparationScope(const PreparationScope&) = delete;
  PreparationScope& operator=(const PreparationScope&) = delete;

 private:
  SInt16 saved_;
};

}  // namespace

SInt16 ZYM_Init_Trials(ZYMList trials, SInt16 index, SInt16 count) {
  PreparationScope scope;
  TrialList = trials;
  SInt16 result = 1;
  for (SInt16 i = 0; i < count; ++i) {
    result = init_IMS(static_cast<SInt16>(index + i));
    if (!result) break;
  }
  return result;
}

void InitTrialZone() {
  // What the scheduler held lived in the zone.
  forget_trial_structures();
  ForgetReserve();
  if (EM_TrialZone)
    InitExpZone(EM_TrialZone);
  else
    EM_TrialZone = NewExpZone(kTrialZoneSize);
}

Ptr TrialMalloc(SInt32 size) {
  if (!EM_TrialZone) InitTrialZone();
  if (!EM_TrialZone) return nullptr;
  if (Ptr block = TakeReserved(size)) return block;
  ++zoneAllocations;
  return static_cast<Ptr>(ExpZoneMalloc(EM_TrialZone, size));
}

void TrialFree(LogicalAddress ptr) {
  if (!ptr || !EM_TrialZone) return;
  Ptr block = static_cast<Ptr>(ptr);
  if (CheckAllocInExpZone(EM_TrialZone, block, 0) >= static_cast<SInt32>(sizeof(Ptr) + sizeof(UInt64)) &&
      MarkOf(block) == kReservedMark) {
    AssertFailure("trial block freed twice", __LINE__, "EM Zone");
    return;
  }
  if (!GiveReserved(block)) ExpZoneFree(EM_TrialZone, ptr);
}

void TrialReserve(SInt32 size, SInt16 count) {
  if (!EM_TrialZone) InitTrialZone();
  for (SInt16 i = 0; EM_TrialZone && i < count; ++i) {
    auto* block = static_cast<Ptr>(ExpZoneMalloc(EM_TrialZone, size));
    if (!block) return;
    if (!GiveReserved(block)) {
      ExpZoneFree(EM_TrialZone, block);
      return;
    }
  }
}

UInt32 TrialZoneAllocations() { return zoneAllocations; }

void CloseTrialZone() {
  forget_trial_structures();
  ForgetReserve();
  if (EM_TrialZone) CloseExpZone(EM_TrialZone);
  EM_TrialZone = nullptr;
}
