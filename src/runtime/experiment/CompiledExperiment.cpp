// The compiled experiment's record, lists, zone and trial list: creation,
// release, the zone's allocation calls and the compare procedures of the
// shared lists. The queries are in CompiledExperimentQueries.cpp.
#include "runtime/experiment/CompiledExperiment.h"

#include "runtime/experiment/DefaultDurations.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/trials/ActionReads.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/variables/EMVariables.h"

// Keeps the compiled experiment as global state: the `Experiment` record with its lists, the zone
// for its other memory, and the trial list `IMS`, which is released here but not created.
// `Init_ZYM_IMS` sets up the zone and the lists, `IMSCleanUp` takes everything down, and the
// `IMSMalloc` group allocates from the zone in between. Lists searched for equal records carry a
// compare procedure and a hash over the same fields. A field added to one of those records
// therefore belongs in both.
ExperimentType Experiment = {};
ZYMList IMS = nullptr;
ExpZoneRec* imsZone = nullptr;

namespace {

// The eighteen lists, in the order they are destroyed.
ZYMList* const kLists[] = {
    &Experiment.EventNames,      &Experiment.ConditionNames,    &Experiment.EventRefStrings,
    &Experiment.FlagStrings,     &Experiment.ParamStrings,      &Experiment.FileNames,
    &Experiment.ParamIndexLists, &Experiment.KeyMaskArrays,     &Experiment.TrialRecs,
    &Experiment.Events,          &Experiment.EventRecs,         &Experiment.EventIndexArrays,
    &Experiment.Actions,         &Experiment.ActionIndexArrays, &Experiment.InputMasks,
    &Experiment.InputMaskIndexArrays, &Experiment.ResourceFiles, &Experiment.Data,
};
// Counts this table only. A list added to the record has to be entered above too, or `IMSCleanUp`
// will not destroy it.
static_assert(sizeof kLists / sizeof kLists[0] == 18);

ZYMList Strings(SInt16 room, bool caseSensitive) {
  return InitZYMList(0, static_cast<SInt16>(Cstring + (caseSensitive ? LIST_CASE_SENSITIVE : 0)), room);
}

// `compare` and `hash` may be null, as for `Events` and `Data`, which then get no test of
// equality. A list that could not be created is answered as null with nothing set on it.
ZYMList Records(SInt16 size, SInt16 room, ZYMCompareProc compare, ZYMHashProc hash) {
  ZYMList list = InitZYMList(size, structure, room);
  if (list) list->compare = compare;
  // Builders search these for an equal record at every add.
  if (list && compare && hash) SetListHashProc(list, compare, hash);
  return list;
}

// Hashes over the fields the compare procedures look at, so that records
// they call equal hash alike.
class FieldHash {
 public:
  // Widens the value to 32 bits and feeds it in byte by byte, lowest first, in the manner of
  // FNV-1a: 0x0102 enters as 02, 01, 00, 00. Padding plays no part, and neither does the machine's
  // byte order. The order of the fields does count.
  template <typename T>
  FieldHash& operator<<(T value) {
    const auto bits = static_cast<UInt32>(value);
    for (int shift = 0; shift < 32; shift += 8) h_ = (h_ ^ ((bits >> shift) & 0xFF)) * 16777619u;
    return *this;
  }
  UInt32 value() const { return h_; }

 private:
  // The 32-bit FNV offset basis; the multiplier above is the matching prime.
  UInt32 h_ = 2166136261u;
};

UInt32 HashTrialRec(const void* item) {
  const auto* r = static_cast<const TrialRec*>(item);
  return (FieldHash() << r->NumEvents << r->Condition << r->MinLoadTime << r->ActionArrayIndex).value();
}

UInt32 HashEventRec(const void* item) {
  const auto* r = static_cast<const EventRec*>(item);
  return (FieldHash() << r->Name << r->Tag << r->Type << r->LoadTime << r->OnsetRef << r->EndRef
                      << r->ClearTypeIndex << r->DurationIndex << r->ActionArrayIndex)
      .value();
}

// Takes the same nine fields as `CompareActions`. Hashing one that the comparison ignores would
// let equal actions hash apart and be missed in a search.
UInt32 HashAction(const void* item) {
  const auto* a = static_cast<const Action*>(item);
  return (FieldHash() << a->qf.name << a->qf.paramIndIndex << a->qf.paramInfoIndex << a->qf.EventRefIndex
                      << a->qf.EventRef << a->instances << a->maskIndicesIndex << a->start << a->end)
      .value();
}

UInt32 HashInputMask(const void* item) {
  const auto* m = static_cast<const InputMask*>(item);
  return (FieldHash() << m->type << m->mask).value();
}

}  // namespace

void Init_ZYM_IMS() {
  imsZone = NewExpZone(kIMSZoneSize);

  // Lists made with false match without regard to case, such as event and condition names. Flags,
  // parameters and file names are made with true, so spellings that differ in case stay separate
  // entries.
  Experiment.EventNames = Strings(30, false);
  Experiment.ConditionNames = Strings(30, false);
  Experiment.EventRefStrings = Strings(30, false);
  Experiment.FlagStrings = Strings(30, true);
  Experiment.ParamStrings = Strings(30, true);

  Experiment.ParamIndexLists = InitIndexList(10);
  Experiment.FileNames = Strings(3, true);
  Experiment.KeyMaskArrays = InitIndexList(5);

  Experiment.TrialRecs = Records(sizeof(TrialRec), 30, CompareTrialRecs, HashTrialRec);
  Experiment.Events = Records(sizeof(Qor_EventType), 30, nullptr, nullptr);
  Experiment.EventRecs = Records(sizeof(EventRec), 30, CompareEventRecs, HashEventRec);
  Experiment.EventIndexArrays = InitIndexList(30);
  Experiment.Actions = Records(sizeof(Action), 10, CompareActions, HashAction);
  Experiment.ActionIndexArrays = InitIndexList(10);
  Experiment.InputMasks = Records(sizeof(InputMask), 10, CompareInputMasks, HashInputMask);
  Experiment.InputMaskIndexArrays = InitIndexList(10);
  Experiment.ResourceFiles = Strings(1, false);
  Experiment.Data = Records(sizeof(DataRecord), 10, nullptr, nullptr);

  // Builders find these before adding their own: event record 0, trial records 0 and 1.
  if (Experiment.EventRecs) NewItem(Experiment.EventRecs);
  // The first trial record a builder adds thus lands at index 2, and the first event record at
  // index 1.
  if (Experiment.TrialRecs) {
    NewItem(Experiment.TrialRecs);
    NewItem(Experiment.TrialRecs);
  }

  InitDefaultDurations();
  InitFunctionTable();
  Init_EM_Variables();
}

void IMSCleanUp() {
  // Done before the lists and the zone go, so an extension unloaded here still finds the
  // experiment's data in place.
  PurgeQORXs();
  // What the builders read of the script is the experiment's alone.
  action_reads::Forget();
  // Cleared as well, so a second release (a failed start, then the end)
  // frees nothing twice.
  for (ZYMList* list : kLists) {
    if (*list) KillList(*list);
    *list = nullptr;
  }
  FreeDefaultDurations();
  Free_EM_Variables();
  // Not a member of the record, so the loop above does not reach it. The null set afterwards is
  // what `SetTrialEqual` takes to mean that there are no trials.
  if (IMS) KillList(IMS);
  IMS = nullptr;
  // Everything else the experiment owned goes with the zone.
  if (imsZone) CloseExpZone(imsZone);
  imsZone = nullptr;
}

// Usable only between `Init_ZYM_IMS` and `IMSCleanUp`, as the zone is passed on untested. Blocks
// need not be freed one by one: closing the zone takes those that are left.
Ptr IMSMalloc(SInt32 size) { return static_cast<Ptr>(ExpZoneMalloc(imsZone, size)); }

Ptr IMSRealloc(Ptr ptr, SInt32 size) { return static_cast<Ptr>(ExpZoneRealloc(imsZone, ptr, size)); }

// Null is ignored. Other pointers must come from `IMSMalloc` or `IMSRealloc`, since the block is
// given back to this zone.
void IMSFree(LogicalAddress ptr) {
  if (ptr) ExpZoneFree(imsZone, ptr);
}

// Field by field: the records have padding, which a byte comparison would read.
SInt16 CompareTrialRecs(const void* item, const void* stored) {
  const auto* a = static_cast<const TrialRec*>(item);
  const auto* b = static_cast<const TrialRec*>(stored);
  const bool same = a->NumEvents == b->NumEvents && a->Condition == b->Condition && a->MinLoadTime == b->MinLoadTime &&
                    a->ActionArrayIndex == b->ActionArrayIndex;
  // Answers only equal (0) or different (1) and gives no order, so it serves for searching and not
  // for sorting.
  return same ? 0 : 1;
}

SInt16 CompareEventRecs(const void* item, const void* stored) {
  const auto* a = static_cast<const EventRec*>(item);
  const auto* b = static_cast<const EventRec*>(stored);
  const bool same = a->Name == b->Name && a->Tag == b->Tag && a->Type == b->Type && a->LoadTime == b->LoadTime &&
                    a->OnsetRef == b->OnsetRef && a->EndRef == b->EndRef && a->ClearTypeIndex == b->ClearTypeIndex &&
                    a->DurationIndex == b->DurationIndex && a->ActionArrayIndex == b->ActionArrayIndex;
  return same ? 0 : 1;
}

// Indices are compared as numbers, without following them to their lists. Two actions with the
// same parameters match only if those parameters were stored once and share an index.
SInt16 CompareActions(const void* item, const void* stored) {
  const auto* a = static_cast<const Action*>(item);
  const auto* b = static_cast<const Action*>(stored);
  const bool same = a->qf.name == b->qf.name && a->qf.paramIndIndex == b->qf.paramIndIndex &&
                    a->qf.paramInfoIndex == b->qf.paramInfoIndex && a->qf.EventRefIndex == b->qf.EventRefIndex &&
                    a->qf.EventRef == b->qf.EventRef && a->instances == b->instances &&
                    a->maskIndicesIndex == b->maskIndicesIndex && a->start == b->start && a->end == b->end;
  return same ? 0 : 1;
}

// Both fields count: type 1 with mask 4 and type 2 with mask 4 are different records and give 1.
SInt16 CompareInputMasks(const void* item, const void* stored) {
  const auto* a = static_cast<const InputMask*>(item);
  const auto* b = static_cast<const InputMask*>(stored);
  return a->type == b->type && a->mask == b->mask ? 0 : 1;
}
