// Decoding and checking the items of a compiled experiment file (see the
// header).
#include "runtime/files/ExperimentFileItems.h"

#include <cstring>

#include "runtime/files/CompiledExperimentFile.h"

namespace {

// Turns the stored list archives into live lists and then proves that the numbers linking those
// lists stay inside them. The kind of the expected list picks one of two paths: string and
// index-array archives go through the list library and are normalised afterwards, while record
// archives are rebuilt item by item. A failure hands back a short text naming the bad part, and a
// half-built list is killed first. The index checks read restored lists, so they come after
// restoring. The constant counts a leading long, the header and the long holding the item byte
// count; the items follow directly.
constexpr SInt32 kArchiveFixedBytes = 4 + kListArchiveHeaderLength + 4;

// The bytes FF FF give 65535, which the cast turns into -1, the "none" value of the index fields.
SInt16 S16(const unsigned char* at) { return static_cast<SInt16>((at[0] << 8) | at[1]); }
// Each high byte is widened to unsigned before shifting, so a top byte of 128 or more does not run
// into the sign of an int. FF FF FF FE gives -2.
SInt32 S32(const unsigned char* at) {
  return static_cast<SInt32>((UInt32{at[0]} << 24) | (UInt32{at[1]} << 16) | (UInt32{at[2]} << 8) | at[3]);
}

enum class Kind { Strings, IndexArrays, Trials, TrialRecs, Events, EventRecs, Actions };

// KindOf tells the record kinds apart by their size in memory alone, so a changed field that made
// two of these sizes equal must stop the build.
static_assert(sizeof(TrialType) != sizeof(TrialRec) && sizeof(TrialRec) != sizeof(Qor_EventType) &&
              sizeof(Qor_EventType) != sizeof(EventRec) && sizeof(EventRec) != sizeof(Action) &&
              sizeof(TrialRec) != sizeof(EventRec) && sizeof(TrialType) != sizeof(EventRec));

// Sets *packed for the record kinds only; the two text kinds leave it untouched. A size matching
// no record type answers false, which the caller reports as "list kind".
bool KindOf(ZYMList expected, Kind* kind, SInt16* packed) {
  if (!expected || list_internal::IsStringList(expected)) {
    *kind = Kind::Strings;
    return true;
  }
  if (list_internal::IsBlockList(expected)) {
    *kind = Kind::IndexArrays;
    return true;
  }
  switch (expected->size) {
    case sizeof(TrialType): *kind = Kind::Trials; *packed = kFileTrialTypeBytes; return true;
    case sizeof(TrialRec): *kind = Kind::TrialRecs; *packed = kFileTrialRecBytes; return true;
    case sizeof(Qor_EventType): *kind = Kind::Events; *packed = kFileEventBytes; return true;
    case sizeof(EventRec): *kind = Kind::EventRecs; *packed = kFileEventRecBytes; return true;
    case sizeof(Action): *kind = Kind::Actions; *packed = kFileActionBytes; return true;
    default: return false;
  }
}

void DecodeTrial(const unsigned char* p, TrialType* t) {
  t->TrialNumber = S16(p);
  t->Rec = S16(p + 2);
  t->FirstEvent = S16(p + 4);
  t->Status = TRIAL_NOT_RUN;  // a stored state would skip the preparation
}

// The packed record has 11 bytes; the last one, at offset 10, is not read.
void DecodeTrialRec(const unsigned char* p, TrialRec* r) {
  r->NumEvents = S16(p);
  r->Condition = S16(p + 2);
  r->MinLoadTime = S32(p + 4);
  r->ActionArrayIndex = S16(p + 8);
  r->Flags = RecordFlags{};  // not `Inited`: prepared afresh
}

// Offsets 0 and 22 are passed over: the status and flags are set here instead of being taken from
// the file.
void DecodeEvent(const unsigned char* p, Qor_EventType* e) {
  e->Status = ON_DECK;
  e->EventNumber = S16(p + 2);
  e->Rec = S16(p + 4);
  e->Stimulus = S32(p + 6);
  e->ActualOnset = S32(p + 10);
  e->ActualDuration = S32(p + 14);
  e->Duration = S32(p + 18);
  e->Flags = EventFlags{};  // a stored expression mark would name a pointer of another run
  e->DurationExpr = nullptr;
}

void DecodeEventRec(const unsigned char* p, EventRec* r) {
  r->Name = S16(p);
  r->Tag = S16(p + 2);
  r->Type = S32(p + 4);
  r->LoadTime = S32(p + 8);
  r->OnsetRef = S16(p + 12);
  r->EndRef = S16(p + 14);
  r->ClearTypeIndex = S16(p + 16);
  r->DurationIndex = S16(p + 18);
  r->ActionArrayIndex = S16(p + 20);
  r->ClearType = S16(p + 22);
  r->Flags = RecordFlags{};
}

void DecodeAction(const unsigned char* p, Action* a) {
  // Offsets 0 and 4 (call and parameters) and 30 (masks) are addresses.
  a->qf.ptr = nullptr;
  a->qf.params = nullptr;
  a->qf.name = S16(p + 8);
  a->qf.paramc = S16(p + 10);
  a->qf.paramIndIndex = S16(p + 12);
  a->qf.paramInfoIndex = S16(p + 14);
  a->qf.EventRefIndex = S16(p + 16);
  a->qf.PutUpByEvent = S16(p + 18);
  a->qf.EventRef = S16(p + 20);
  a->instances = S16(p + 22);
  // The file carries no input masks: the action has no conditions.
  a->maskIndicesIndex = -1;
  // Count, pointer and index must agree: zero masks, no block and -1.
  a->numMasks = 0;
  a->masks = nullptr;
  a->start = S32(p + 32);
  a->end = S32(p + 36);
}

// The item must be a slot of the type that the kind stands for, since the casts are unchecked. The
// text kinds never get here from RestoreRecords.
void Decode(Kind kind, const unsigned char* p, void* item) {
  switch (kind) {
    case Kind::Trials: DecodeTrial(p, static_cast<TrialType*>(item)); break;
    case Kind::TrialRecs: DecodeTrialRec(p, static_cast<TrialRec*>(item)); break;
    case Kind::Events: DecodeEvent(p, static_cast<Qor_EventType*>(item)); break;
    case Kind::EventRecs: DecodeEventRec(p, static_cast<EventRec*>(item)); break;
    case Kind::Actions: DecodeAction(p, static_cast<Action*>(item)); break;
    default: break;
  }
}

// The archive's total length from its own header, so it must fill its
// bytes exactly; -1 when its fixed part does not fit.
SInt64 ArchiveLength(const unsigned char* a, SInt32 size, bool text) {
  if (size < kArchiveFixedBytes) return -1;
  // Held in 64 bits so that a stored count near the 32-bit limit cannot overflow when the fixed
  // part and the text length are added.
  SInt64 items = S32(a + 30);
  if (items < 0) return -1;
  SInt64 total = kArchiveFixedBytes + items;
  if (!text) return total;
  // The text length is itself a long after the items, so it must lie within the archive before it
  // is read.
  if (total + 4 > size) return -1;
  SInt32 textBytes = S32(a + total);
  if (textBytes < 0) return -1;
  return total + 4 + textBytes;
}

// The length is proved before the list library sees the bytes. From then on the new list belongs
// to this function, and each refusal kills it before returning null.
ZYMList RestoreTextList(const unsigned char* bytes, SInt32 size, Kind kind, ZYMList expected, const char** failed) {
  if (ArchiveLength(bytes, size, true) != size) {
    *failed = "list length";
    return nullptr;
  }
  ZYMList list = RestoreListWithLength(bytes, size);
  if (!list) {
    *failed = "list archive";
    return nullptr;
  }
  bool strings = list_internal::IsStringList(list);
  // Both tests are needed: the first separates strings from index arrays, the second refuses a
  // record list that would otherwise pass as "not strings".
  if (strings != (kind == Kind::Strings) || !list_internal::IsTextList(list)) {
    KillList(list);
    *failed = "list kind";
    return nullptr;
  }
  // The options and compare procedure are those of the kind.
  ZYMList model = expected ? expected : InitZYMList(0, Cstring, 1);
  if (!model) {
    KillList(list);
    *failed = "list memory";
    return nullptr;
  }
  // The three options are cleared first, then case sensitivity alone is put back if the model has
  // it, so nothing the archive set among them survives.
  EndowList(list, LIST_FLOATING | LIST_ZERO_NEW | LIST_CASE_SENSITIVE, 0);
  if (model->flags & LIST_FLAG_CASE_SENSITIVE) EndowList(list, LIST_CASE_SENSITIVE, 1);
  list->compare = model->compare;
  // Only a model made here is killed; an expected list still belongs to the caller.
  if (!expected) KillList(model);

  if (kind == Kind::IndexArrays) {
    for (SInt16 i = 0; i < list->count; ++i) {
      SInt16 length = 0;
      auto* data = static_cast<unsigned char*>(GetBlockFromListWithLength(list, i, &length));
      // An index array is a run of two-byte values, so an odd length cannot be one.
      if (!data || length % 2 != 0) {
        KillList(list);
        *failed = "index array";
        return nullptr;
      }
      // Rewrites each big-endian value in place in the machine's own order, because
      // CheckExperimentItems later reads these blocks as plain SInt16 arrays. An empty array
      // passes through unchanged.
      for (SInt16 k = 0; k + 1 < length; k += 2) {
        SInt16 v = S16(data + k);
        std::memcpy(data + k, &v, 2);
      }
    }
  }
  return list;
}

ZYMList RestoreRecords(const unsigned char* a, SInt32 size, Kind kind, SInt16 packed, ZYMList expected,
                       const char** failed) {
  // The fixed offsets used below hold only for this header length, so it is checked before any
  // other field is read.
  if (size < kArchiveFixedBytes || S32(a) != kListArchiveHeaderLength) {
    *failed = "list length";
    return nullptr;
  }
  // The flags are the top six bits of the word. The unsigned cast keeps a set sign bit from
  // spreading: 0x8400 gives 0x21.
  UInt16 flags = static_cast<UInt16>(static_cast<UInt16>(S16(a + 6)) >> 10);
  if (flags & (LIST_FLAG_TEXT_STORE | LIST_FLAG_CSTRINGS)) {
    *failed = "list kind";
    return nullptr;
  }
  if (ArchiveLength(a, size, false) != size) {
    *failed = "list length";
    return nullptr;
  }
  SInt32 count = S16(a + 4);
  SInt32 itemSize = S16(a + 12);
  SInt32 open = S16(a + 28);
  SInt32 itemBytes = S32(a + 30);
  // Accepts the packed size or that size rounded up to even: 11 or 12 for a trial record, but only
  // 8 for a trial.
  if (itemSize != packed && itemSize != packed + (packed & 1)) {
    *failed = "item size";
    return nullptr;
  }
  // Open slots take up bytes too. With 3 items, 2 open and a size of 12, the item bytes must be
  // 60. The 64-bit product cannot wrap into a false match.
  if (count < 0 || open < 0 || static_cast<SInt64>(count + open) * itemSize != itemBytes) {
    *failed = "item count";
    return nullptr;
  }
  // The new list uses the item size in memory, not the file's. An empty archive still asks for 1,
  // and the loop then adds nothing.
  ZYMList list = InitZYMList(expected->size, structure, count > 0 ? static_cast<SInt16>(count) : 1);
  if (!list) {
    *failed = "list memory";
    return nullptr;
  }
  list->compare = expected->compare;
  list->allocAmt = expected->allocAmt;
  const unsigned char* item = a + kArchiveFixedBytes;
  // Steps by the stored size, so a padding byte is skipped, and stops after the used items,
  // leaving the open slots unread.
  for (SInt32 i = 0; i < count; ++i, item += itemSize) {
    void* rec = NewItem(list);
    if (!rec) {
      KillList(list);
      *failed = "list memory";
      return nullptr;
    }
    Decode(kind, item, rec);
  }
  return list;
}

// A missing list counts as empty, so In then accepts only -1.
SInt16 Count(ZYMList list) { return list ? list->count : 0; }

// An index into `list`, or -1 for none.
bool In(SInt32 index, ZYMList list) { return index == -1 || (index >= 0 && index < Count(list)); }

template <typename T>
T* At(ZYMList list, SInt16 i) {
  return static_cast<T*>(GetFromList(list, i));
}

}  // namespace

// On success *failed stays null. The expected list is only read here, and stays with the caller
// whatever the outcome.
ZYMList RestoreFileList(const unsigned char* bytes, SInt32 size, ZYMList expected, const char** failed) {
  *failed = nullptr;
  Kind kind{};
  SInt16 packed = 0;
  if (!KindOf(expected, &kind, &packed)) {
    *failed = "list kind";
    return nullptr;
  }
  if (kind == Kind::Strings || kind == Kind::IndexArrays) return RestoreTextList(bytes, size, kind, expected, failed);
  return RestoreRecords(bytes, size, kind, packed, expected, failed);
}

// Stops at the first mismatch and returns its name.
const char* CheckExperimentItems(const ExperimentType& e, SInt16 devices) {
  if (!In(e.Flags, e.FlagStrings)) return "Flags";
  if (!In(e.log_file.index, e.FileNames)) return "log_file";
  if (!In(e.instruction_file, e.FileNames)) return "instruction_file";
  if (!In(e.debrief_file, e.FileNames)) return "debrief_file";
  for (SInt16 i = 0; i < Count(e.TrialRecs); ++i) {
    const auto* r = At<TrialRec>(e.TrialRecs, i);
    // Zero events is allowed; CheckTrials relies on this test, since it looks at the event range
    // only for counts above zero.
    if (r->NumEvents < 0) return "NumEvents";
    if (!In(r->Condition, e.ConditionNames)) return "Condition";
    if (!In(r->ActionArrayIndex, e.ActionIndexArrays)) return "ActionArrayIndex";
  }
  for (SInt16 i = 0; i < Count(e.Events); ++i) {
    if (!In(At<Qor_EventType>(e.Events, i)->Rec, e.EventRecs)) return "event Rec";
  }
  for (SInt16 i = 0; i < Count(e.EventRecs); ++i) {
    const auto* r = At<EventRec>(e.EventRecs, i);
    if (!In(r->Name, e.EventNames)) return "Name";
    if (!In(r->Tag, e.EventNames)) return "Tag";
    // Type numbers an output device, not a list item: with 2 devices, -1, 0 and 1 pass.
    if (r->Type != -1 && (r->Type < 0 || r->Type >= devices)) return "Type";
    if (!In(r->OnsetRef, e.EventRefStrings)) return "OnsetRef";
    if (!In(r->EndRef, e.EventRefStrings)) return "EndRef";
    if (!In(r->DurationIndex, e.EventRefStrings)) return "DurationIndex";
    if (!In(r->ClearTypeIndex, e.FlagStrings)) return "ClearTypeIndex";
    if (!In(r->ActionArrayIndex, e.ActionIndexArrays)) return "ActionArrayIndex";
  }
  for (SInt16 i = 0; i < Count(e.Actions); ++i) {
    const auto* a = At<Action>(e.Actions, i);
    if (!In(a->qf.name, e.ParamStrings)) return "action name";
    if (!In(a->qf.paramIndIndex, e.ParamIndexLists)) return "paramIndIndex";
    if (!In(a->qf.paramInfoIndex, e.ParamIndexLists)) return "paramInfoIndex";
    if (!In(a->qf.EventRefIndex, e.EventRefStrings)) return "EventRefIndex";
    if (a->qf.paramc < 0) return "paramc";
  }
  // Actions are reached in two steps: a record's ActionArrayIndex picks an array, and the values
  // in it pick actions. The first step was checked above, the second is checked here.
  for (SInt16 i = 0; i < Count(e.ActionIndexArrays); ++i) {
    SInt16 n = 0;
    const SInt16* v = GetIndexArrayFromList(e.ActionIndexArrays, i, &n);
    for (SInt16 k = 0; v && k < n; ++k) {
      if (!In(v[k], e.Actions)) return "action index";
    }
  }
  return nullptr;
}

// Run after CheckExperimentItems, which vets the event counts used here.
const char* CheckTrials(ZYMList trials, const ExperimentType& e) {
  for (SInt16 i = 0; i < Count(trials); ++i) {
    auto* t = At<TrialType>(trials, i);
    if (!In(t->Rec, e.TrialRecs)) return "trial Rec";
    if (!In(t->FirstEvent, e.Events)) return "FirstEvent";
    // A trial without a record has no event count, so there is no range to check.
    if (t->Rec >= 0) {
      const auto* r = At<TrialRec>(e.TrialRecs, t->Rec);
      // The whole run of events must fit. With 5 events in the list, a trial of 2 may start at 3
      // (3 + 2 = 5) but not at 4, and a start of -1 is refused once there are events.
      if (r->NumEvents > 0 && (t->FirstEvent < 0 || t->FirstEvent + r->NumEvents > Count(e.Events))) {
        return "NumEvents";
      }
    }
    t->Status = TRIAL_NOT_RUN;
  }
  return nullptr;
}
