// Building one factor trial.
#include "trials/factor/design/BuildFactorTrial.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/system/ExpRandom.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/DefaultDurations.h"
#include "script/lists/ListAccess.h"
#include "script/read/ChangeRecording.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "trials/factor/design/BlockChoice.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/engine/FactorEngine.h"
#include "trials/factor/module/FactorFunctions.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/design/StimulusReuse.h"
#include "trials/factor/design/TrialAttributes.h"

namespace factor {

namespace {

constexpr SInt16 kNamePartSize = 256;  // 255 characters and the terminator

const char* Keyword(SInt16 slot, const char* fallback) { return ConstantString(IMS_KEYWORDS, slot, fallback); }

// The entry list as an array of references.
SInt16 EntryCount() { return static_cast<SInt16>(entrylist.size()); }
EntryRef** Entries() { return entrylist.data(); }
void PushEntry(EntryRef* ref) { entrylist.push_back(ref); }
void PopEntry() {
  if (!entrylist.empty()) entrylist.pop_back();
}

// Counts are packed SInt16 values in the string's raw storage and no range is checked here, so
// ExtendCounts must first have grown the string beyond index `i`.
void Bump(infstr counts, SInt16 i) { ++reinterpret_cast<SInt16*>(inftext(counts))[i]; }
// The length is in bytes and each count takes two, so with n = 3 and a length of 2 there is one
// count and two zeros are appended. Existing counts are kept and the string never shrinks, which
// lets the totals run on over trials with different numbers of events.
void ExtendCounts(infstr counts, SInt16 n) {
  while (inflength(counts) / 2 < n) infaddint(counts, 0);
}

// What one trial build holds, released also when a cancel unwinds it.
struct TrialHold {
  // Owned. The normal end of BuildOneFactorTrial frees `chain` and `events` itself and then sets
  // them to null, so that the destructor does not free them again.
  InheritRec* chain = nullptr;
  TokenValue* events = nullptr;
  SInt16 eventCount = 0;
  ~TrialHold() {
    if (evtInfos) {
      for (SInt16 i = 0; i < evtInfos->count; ++i) FreeInherit(*static_cast<InheritRec**>(GetFromList(evtInfos, i)));
      ZeroList(evtInfos);
    }
    ReleaseVersionMarkers(&eventVm);
    eventVmPtr = nullptr;
    if (chain) FreeInherit(chain);
    if (events) FreeToks(events, eventCount);
  }
};

// Gives ThawList the signature the cancel stack expects.
void ThawOnCancel(LogicalAddress list) { ThawList(static_cast<ZYMList>(list)); }

// The stimulus lists stay frozen while a device reads them.
SInt32 Allocate(SInt16 count, SInt32 type) {
  // Each freeze is paired with a cancel procedure, so a cancel inside the device call still thaws
  // both lists. The procedures come off in reverse order, each just before its own list is thawed,
  // which keeps the stack matched to the lists still frozen.
  FreezeList(tokensForODEV);
  PushCancelProc(ThawOnCancel, tokensForODEV);
  FreezeList(evtInfos);
  PushCancelProc(ThawOnCancel, evtInfos);
  const SInt32 stimulus = AllocODEVitem(reinterpret_cast<Ptr>(tokensForODEV), reinterpret_cast<Ptr>(evtInfos), count,
                                        type);
  PopCancelProc();
  ThawList(evtInfos);
  PopCancelProc();
  ThawList(tokensForODEV);
  return stimulus;
}

// Makes a new stimulus from the attributes of an old one, while the stimulus texts come from the
// current `tokensForODEV`. Only that list is passed to the device, so only that list is frozen.
SInt32 Renew(SInt32 type, SInt32 old) {
  FreezeList(tokensForODEV);
  PushCancelProc(ThawOnCancel, tokensForODEV);
  const SInt32 stimulus = NewStimOldAttribs(type, old, tokensForODEV);
  PopCancelProc();
  ThawList(tokensForODEV);
  return stimulus;
}

// Clears `*dupStatus` when the text was new to the list. With 4 names stored, a result of 4 is a
// fresh entry and clears it, while a result of 2 is an old one and leaves it alone. The flag is
// never set back to 1 here, so one new part is enough to mark the whole record as new.
SInt16 AddShared(ZYMList list, const char* text, SInt16* dupStatus) {
  const SInt16 before = list->count;
  const SInt16 at = AddToZYMList(list, text, 1);
  if (dupStatus && at >= before) *dupStatus = 0;
  return at;
}

// Text that ReadLong rejects counts as 0.
SInt32 Number(const char* text) {
  SInt32 n = 0;
  return ReadLong(text, &n) ? n : 0;
}

// A queued rerun for this trial number, or 0.
SInt16 QueuedRerun(SInt16 n) {
  const SInt32 last = static_cast<SInt32>(factTrialCount) + finished_ok;
  const SInt16 ends = endReinsertTrials ? endReinsertTrials->count : 0;
  ZYMList use = nullptr;
  // The last `ends` trials belong to the reruns queued for the end. With last = 20 and ends = 3,
  // trial 18 is the first above 17: the end queue is then moved behind the random queue and
  // everything is served from there. Later calls find the end queue empty.
  if (n > last - ends) {
    for (SInt16 i = 0; i < ends; ++i) AddToZYMList(randomReinsertTrials, GetFromList(endReinsertTrials, i), 0);
    if (ends) ZeroList(endReinsertTrials);
    use = randomReinsertTrials;
  } else if (const SInt16 q = randomReinsertTrials ? randomReinsertTrials->count : 0; q > 0) {
    // A random rerun is forced once the trials left are only just enough for the queue; otherwise
    // it is drawn by chance. With last = 20, q = 2 and ends = 0, trial 17 leaves 1 and still
    // draws, while trial 18 leaves 0 and must take one.
    if ((last - n - q) - ends < 1 || ExpRandomInt(scriptRandom, last - n + 1) < q) use = randomReinsertTrials;
  }
  if (!use || use->count == 0) return 0;
  // The number is copied out before the item is removed, because GetFromList gives a pointer into
  // the list. Removal makes each queued item count once.
  const SInt16 number = *static_cast<SInt16*>(GetFromList(use, 0));
  RemoveListItem(use, 0);
  return number;
}

// The block and condition of a new trial; false when none can be chosen.
bool ChooseBlockAndCondition() {
  BlockDef* def = nullptr;
  if (blockModeOn) {
    SInt16 timed = 0;
    def = GetNextBlockToUse(blockList, blockListCount, factorCountEntry, blockMultiplier, &continueSameBlock,
                            &whichContinueBlock, &timed);
  } else if (blockList && blockListCount > 0) {
    // Without block mode only the first block definition is used, and its trial count is advanced
    // here.
    def = blockList;
    ++def->trialsRunSoFar;
  }
  if (!def) return false;
  blockRef = def->entry;
  currentDef = def;

  // Stays 0 when the block has no condition list, which selects its first condition.
  SInt16 which = 0;
  if (def->conditionList) {
    // An imposed trial function takes precedence over both the cell-count choice and the list's
    // own order.
    if (Imposed(&StateFuncTable::trialOn) && factorStateFuncs->TrialFunc) {
      EntryRef* chosen = nullptr;
      which = factorStateFuncs->TrialFunc(def->entry, &chosen);
    } else if (def->byTable) {
      which = SelectTrialByCellsUsed(def, def->conditionList);
    } else {
      AccessList(def->conditionList);
      // GetCurrentIndex counts from 1 and `conditions` from 0, so a current index of 3 selects
      // conditions[2]. AccessList has to run first, as it sets the index read here.
      which = static_cast<SInt16>(GetCurrentIndex(def->conditionList) - 1);
    }
  }
  // Whatever source supplied the index, it is checked before use. On failure `currentCondition` is
  // cleared, so no condition of an earlier trial stays current.
  if (which < 0 || which >= def->cCount || !def->conditions) {
    currentCondition = nullptr;
    return false;
  }
  currentCondition = &def->conditions[which];
  conditionRef = currentCondition->entry;
  ++currentCondition->usedOnce;
  return true;
}

// Skips a level without factors. `first` is shared by all calls for one name, so spacers go
// between names even when they come from different levels.
void AddNames(void* recs, SInt16 count, const char* spacer, SInt16* first) {
  if (recs && count > 0) AddFactorNamesToString(recs, count, conditionname, spacer, first);
}

// An omitted event still gets a record and a place in the trial, so the event count and the
// numbering of later events do not change. It has no device type, no stimulus, a duration of "0"
// and the "None" onset.
void Omitted(EventRec* rec, Qor_EventType* ev) {
  rec->Name = AddToZYMList(Experiment.EventNames, "Omitted", 1);
  rec->Tag = rec->EndRef = rec->ClearTypeIndex = rec->ActionArrayIndex = -1;
  rec->Type = -1;
  rec->LoadTime = 0;
  rec->OnsetRef = unschedKeywordPosition;
  rec->DurationIndex = AddToZYMList(Experiment.EventRefStrings, "0", 1);
  ev->Stimulus = 0;
}

// A record index the lists can hold; a failed check leaves the event out.
bool RecordInRange(SInt16 rec) {
  if (rec >= 0 && rec < Experiment.EventRecs->count) return true;
  AssertFailure("!(evt->Rec > ListSize(ThisExp->EventRecs))", __LINE__, "FactorIMSB");
  return false;
}

// Builds event `i` in full into `rec` and `ev`; false when it was not
// built (a missing device whose report returned).
bool BuildEventInFull(SInt16 i, EntryRef* eventEntry, SInt16 stimulusCount, Qor_EventType* ev) {
  // Version markers are collected only at optimize level 1. With a null pointer the attribute
  // reads below record nothing.
  eventVmPtr = factor_optimize == 1 ? &eventVm : nullptr;
  RememberUsedListForms();
  factorTagAction = 0;
  ZeroFactorsUsed();
  // These flags are reset for each event and looked at after the reads, to tell whether the result
  // depends on something the version markers do not cover.
  scriptOperationsFlag = -1;
  cellsChanged = 0;
  SInt16 dup = 1;
  // The list ends in a null placeholder here. It is replaced by the event's entry and a new null
  // is put behind it; `count` is taken in between and so leaves the null out. The two pops and one
  // push after the record is stored restore the caller's layout.
  PopEntry();
  PushEntry(eventEntry);
  const SInt16 count = EntryCount();
  PushEntry(nullptr);
  EntryRef** entries = Entries();

  EventRec rec{};
  rec.Tag = rec.EndRef = rec.ClearTypeIndex = rec.ActionArrayIndex = -1;
  rec.OnsetRef = GetFactAttrib(entries, count, Keyword(IMSORK, "Onset"), Experiment.EventRefStrings, -1, &dup);
  // Onsets and the omit keyword are stored in the same string list, so comparing positions
  // compares the texts.
  if (rec.OnsetRef >= 0 && rec.OnsetRef == omitKeywordPosition) {
    Omitted(&rec, ev);
  } else {
    char type[256];
    std::snprintf(type, sizeof type, "%s", GetFactAttrib(entries, count, Keyword(IMSEVTK, "EventType"), "Text"));
    rec.Type = -1;
    // NULL and INPUT events have no output device: the type stays -1 and the stimulus 0. Any other
    // name must match a device, or the trial is given up.
    if (!SameText(type, "NULL") && !SameText(type, "INPUT")) {
      rec.Type = ODEVNameToRef(type);
      if (rec.Type < 0) {
        char text[400];
        std::snprintf(text, sizeof text, "'ODEV' not found for type \"%.300s\".{FACT6}", type);
        MsgPrint("Trials Builder", 0, text, ALLOW_EXIT | ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
        return false;
      }
    }
    ev->Stimulus = rec.Type >= 0 ? Allocate(stimulusCount, rec.Type) : 0;
    // Fetched again because the entry list's storage moves if the list grew during the device
    // call.
    entries = Entries();
    // Position 0 of `factorEventNames` is "START", so event `i` has its name at i + 1.
    rec.Name = AddShared(Experiment.EventNames, static_cast<const char*>(GetFromList(factorEventNames, i + 1)), &dup);
    rec.Tag = GetFactAttrib(entries, count, Keyword(IMSETGK, "Tag"), Experiment.EventNames, -1, &dup);
    rec.EndRef = GetFactAttrib(entries, count, Keyword(IMSENRK, "End"), Experiment.EventRefStrings, -1, &dup);
    rec.ClearTypeIndex = GetFactAttrib(entries, count, Keyword(IMSCTK, "ClearType"), Experiment.FlagStrings, -1, &dup);
    rec.LoadTime = Number(GetFactAttrib(entries, count, Keyword(IMSLK, "LoadTime"), "0"));

    Action buffer{};
    Action* action = &buffer;
    const char* durationName = Keyword(IMSDK, "Duration");
    // A factor-table cell for the event overrides the attribute found through the entry list.
    EntryRef* duration = LocateAttribInFactorTable ? LocateAttribInFactorTable(eventEntry, durationName) : nullptr;
    if (!duration) duration = FactFindAttribFromInfoList(Entries(), durationName, count);
    if (duration) {
      rec.DurationIndex = ReadFactorDuration(duration, &action, eventVmPtr);
    } else if (rec.Type < 0) {
      // An event without device or stated duration lasts "0" and has no action of its own. With a
      // device, the default duration supplies both.
      rec.DurationIndex = AddToZYMList(Experiment.EventRefStrings, "0", 1);
      action = nullptr;
    } else {
      action = AssignDefaultDuration(&rec, &buffer);
    }
    rec.ActionArrayIndex = FactDoAction(0, Entries(), count, action, &dup, eventVmPtr);
  }

  rec.Flags.Inited = 0;
  // An equal record is searched for only while `dup` is still 1. Once any part was new, no earlier
  // record can hold its index, so the search is skipped.
  ev->Rec = AddToZYMList(Experiment.EventRecs, &rec, dup == 1 ? 1 : 0);
  PopEntry();
  PopEntry();
  PushEntry(nullptr);
  if (!RecordInRange(ev->Rec)) return false;

  Bump(nooptimized, i);
  RememberUsedListForms();
  // Three outcomes: the event is recorded as constant and found by FindConstant later; or it is
  // kept for reuse together with its version markers; or, if cells changed, a script operation ran
  // or a tag action was met, the markers are released and the event is built again next time.
  if (factor_optimize != 0 && RecordConstant(eventEntry, ev->Rec, ev->Stimulus)) {
  } else if (factor_optimize == 1 && cellsChanged == 0 && scriptOperationsFlag < 1 && factorTagAction == 0) {
    MakeOptimizeRec(currentDef, eventEntry, ev->Rec, ev->Stimulus, eventVm);
    // The chain now goes with the optimize record. Clearing the global keeps the TrialHold
    // destructor from releasing it.
    eventVm = nullptr;
  } else {
    ReleaseVersionMarkers(&eventVm);
  }
  eventVm = nullptr;
  eventVmPtr = nullptr;
  return true;
}

void ReleaseStimulusChains() {
  for (SInt16 i = 0; i < evtInfos->count; ++i) FreeInherit(*static_cast<InheritRec**>(GetFromList(evtInfos, i)));
  ZeroList(evtInfos);
}

}  // namespace

// Each entry is put in front of the chain and at the end of `entrylist`, which gives the two
// opposite orders. For an inner block owned by an outer one, the list reads pre-count entries,
// outer, inner, condition, and the chain reads condition, inner, outer, pre-count entries. The
// list is not cleared here; the caller does that.
InheritRec* SetUpHighLevelInheritance(InheritRec* chain) {
  if (preCountFactors)
    for (SInt16 i = 0; i < preCountFactors->count; ++i) {
      EntryRef* ref = static_cast<PreCountFactorization*>(GetFromList(preCountFactors, i))->entry;
      chain = PreceedInheritsWithRef(chain, ref);
      PushEntry(ref);
    }
  // Outermost block first.
  BlockDef* path[64];
  SInt16 depth = 0;
  // Owners are followed from the innermost block outwards, so the path has to be read backwards.
  // It takes 64 levels; beyond that the outermost ones are left out.
  for (BlockDef* def = currentDef; def && depth < 64; def = def->owner) path[depth++] = def;
  while (depth > 0) {
    EntryRef* ref = path[--depth]->entry;
    chain = PreceedInheritsWithRef(chain, ref);
    PushEntry(ref);
  }
  if (currentDef && currentDef->conditionList && conditionRef) {
    chain = PreceedInheritsWithRef(chain, conditionRef);
    PushEntry(conditionRef);
  }
  return chain;
}

// With the pattern "Cond_<->x" and the levels Red and Big the name is "Cond_Red-Bigx". Levels come
// from the condition first, then from the block and its owners going outwards, then from the
// pre-count entries. A pattern without '<' is the whole name, with no levels added.
void MakeFactoredConditionName(BlockDef* def, const char* pattern) {
  zeroinf(conditionname);
  const char* open = std::strchr(pattern, '<');
  if (!open) {
    infstrcpycnt(conditionname, pattern, static_cast<SInt32>(std::strlen(pattern) > 255 ? 255 : std::strlen(pattern)));
    return;
  }
  auto part = [](const char* from, const char* to) {
    const size_t n = static_cast<size_t>(to - from);
    return std::string(from, n > 255 ? 255 : n);
  };
  const std::string prefix = part(pattern, open);
  // Without a closing '>' everything after '<' is the spacer and the suffix is empty.
  const char* close = std::strchr(open + 1, '>');
  const std::string spacer = part(open + 1, close ? close : open + 1 + std::strlen(open + 1));
  const std::string suffix = close ? part(close + 1, close + 1 + std::strlen(close + 1)) : std::string();

  infstrcpy(conditionname, prefix.c_str());
  SInt16 first = 1;
  if (currentCondition) {
    if (!tablesOnlyForConditionNames) AddNames(currentCondition->fact, currentCondition->fCount, spacer.c_str(), &first);
    if (!newFactorStyle) AddNames(currentCondition->table, currentCondition->tCount, spacer.c_str(), &first);
  }
  for (BlockDef* d = def; d; d = d->owner) AddNames(d->fact, d->fCount, spacer.c_str(), &first);
  if (preCountFactors)
    for (SInt16 i = 0; i < preCountFactors->count; ++i) {
      auto* rec = static_cast<PreCountFactorization*>(GetFromList(preCountFactors, i));
      AddNames(rec->fact, rec->fCount, spacer.c_str(), &first);
    }
  infstrcat(conditionname, suffix.c_str());
}

// Control passes through four stages: replaying a queued rerun, choosing block and condition,
// naming the trial and reading its event list, then building the events one by one. Each event
// takes the cheapest path open to it: a constant result, a reused record with a renewed stimulus,
// or a full build. The entry list and the chain set up for the trial are shared by all its events,
// so each event must leave them as it found them.
SInt16 BuildOneFactorTrial(TrialType* trial, ExperimentType* exp) {
  theExp = exp;
  currentCondition = nullptr;
  // Crossings still owed from the previous block are made before a new block is chosen, because
  // the choice below uses up list positions.
  for (; extraAccessOnOldBlock > 0; --extraAccessOnOldBlock) DoAllCrossings();
  if (extraAccessOnOldBlock < 0) extraAccessOnOldBlock = 0;

  // A rerun of a trial that was never built is dropped: the trial is
  // built as a new one instead of pointing at another trial's events.
  for (SInt16 rerun = QueuedRerun(trial->TrialNumber); rerun; rerun = 0)
    if (SetTrialEqual(trial, rerun)) return 1;

  if (!ChooseBlockAndCondition()) return 0;

  TrialHold hold;
  // Must come first, since the levels are only pushed and those of the previous trial would
  // otherwise remain.
  entrylist.clear();
  hold.chain = SetUpHighLevelInheritance(nullptr);

  EntryRef* nameAttr = LocateAttribInFactorTable ? LocateAttribInFactorTable(conditionRef, "ConditionName") : nullptr;
  if (!nameAttr) nameAttr = FactFindAttribFromInfoList(Entries(), "ConditionName", EntryCount());
  char pattern[kNamePartSize];
  const char* first = Token(nameAttr, 0);
  // Without a "ConditionName" the pattern is "< >": the level names alone, separated by a blank.
  std::snprintf(pattern, sizeof pattern, "%s", first ? first : "< >");
  if (g_ListUsedYes) DoAllCrossings();
  MakeFactoredConditionName(currentDef, pattern);
  TrialRec trec{};
  trec.Condition = AddToZYMList(Experiment.ConditionNames, inftext(conditionname), 1);

  EntryRef* eventsAttr = nullptr;
  {
    // Silences the read's own message for this one attribute; its absence is reported just below.
    QuietReads quiet;
    eventsAttr = Attrib(conditionRef, "Events");
  }
  if (!eventsAttr) {
    FactorError("\"Events\" attribute or some other link missing in trial definition.{FACT5}");
    return 0;
  }
  // The "Events" attribute becomes a level of its own, more specific than the condition, so
  // attributes nested in it apply to all the events.
  hold.chain = PreceedInheritsWithRef(hold.chain, eventsAttr);
  PushEntry(eventsAttr);
  hold.events = GetRefsWithVersions(eventsAttr, &hold.eventCount, nullptr);
  const SInt16 n = hold.events ? hold.eventCount : 0;

  ExtendCounts(optimized, n);
  ExtendCounts(nooptimized, n);

  // Taken before the start event is appended, so it points at that event. With 40 events stored
  // and n = 3, FirstEvent is 40, NumEvents is 4 and the listed events take 41 to 43.
  trial->FirstEvent = Experiment.Events->count;
  trial->Status = 0;
  Qor_EventType start{};
  AddToZYMList(Experiment.Events, &start, 0);
  trec.NumEvents = static_cast<SInt16>(n + 1);
  trec.Flags.Inited = 0;

  ZeroList(factorEventNames);
  AddToZYMList(factorEventNames, "START", 0);
  // All names are collected before any event is built, so that FactMatchEventIndex can also find
  // events later in the trial. An event without "EventName" goes by the name of its entry.
  for (SInt16 i = 0; i < n; ++i) {
    EntryRef* e = RefValue(hold.events[i]);
    PushEntry(e);
    if (GetFactAttrib(Entries(), EntryCount(), Keyword(IMSENK, "EventName"), factorEventNames, -1, nullptr) < 0) {
      char name[256];
      AddToZYMList(factorEventNames, NameOf(e, name), 0);
    }
    PopEntry();
  }

  const SInt16 above = EntryCount();
  // The placeholder BuildEventInFull expects at the end of the list; `above` does not count it.
  PushEntry(nullptr);
  SInt16 trialDup = 1;
  scriptOperationsFlag = -1;
  trec.MinLoadTime = Number(GetFactAttrib(Entries(), above, Keyword(IMSMLTK, "MinLoadTime"), "0"));
  trec.ActionArrayIndex = FactDoAction(1, Entries(), above, nullptr, &trialDup, nullptr);
  trial->Rec = AddToZYMList(Experiment.TrialRecs, &trec, trialDup == 1 ? 1 : 0);

  // Must be done before the first event is built, which compares its onset with these positions.
  // They are looked up once and kept while they are not negative.
  if (omitKeywordPosition < 0) {
    omitKeywordPosition = AddToZYMList(Experiment.EventRefStrings, "Omit", 1);
    unschedKeywordPosition = AddToZYMList(Experiment.EventRefStrings, "None", 1);
  }

  for (SInt16 i = 0; i < n; ++i) {
    EntryRef* eventEntry = RefValue(hold.events[i]);
    Qor_EventType ev{};
    ev.Status = 0;
    ev.EventNumber = static_cast<SInt16>(i + 1);
    eventVm = nullptr;
    SInt16 constRec = 0;
    SInt32 constStim = 0;
    // A constant event needs neither its stimuli nor its attributes read again: record and
    // stimulus are both taken over as they are.
    if (factor_optimize != 0 && FindConstant(eventEntry, &constRec, &constStim)) {
      Bump(optimized, i);
      ev.Rec = constRec;
      ev.Stimulus = constStim;
      AddToZYMList(Experiment.Events, &ev, 0);
      continue;
    }
    // Clears what the previous event left, so GetListOfStimuli fills the texts and their chains
    // for this event alone.
    ZeroList(tokensForODEV);
    ReleaseStimulusChains();
    ZeroFactorsUsed();
    UntrashInherit(hold.chain);
    GetListOfStimuli(eventEntry, hold.chain, 0);
    const SInt16 k = tokensForODEV->count;

    SInt32 oldStimulus = 0;
    const SInt16 reused = factor_optimize == 1 ? EventParsedAlready(eventEntry, currentDef, &oldStimulus) : -1;
    bool done = false;
    if (reused >= 0) {
      RememberUsedListForms();
      if (RecordInRange(reused)) {
        ev.Rec = reused;
        const auto* old = static_cast<EventRec*>(GetFromList(Experiment.EventRecs, reused));
        // The record is shared with the earlier event but the stimulus is not: a new one is made
        // from the old attributes and this event's texts.
        ev.Stimulus = Renew(old->Type, oldStimulus);
        Bump(optimized, i);
        done = true;
      }
    }
    // On failure the trial is given up here, and TrialHold releases the chains, markers and event
    // references.
    if (!done && !BuildEventInFull(i, eventEntry, k, &ev)) return 0;
    ReleaseStimulusChains();
    AddToZYMList(Experiment.Events, &ev, 0);
  }

  FreeMatches();
  FreeInherit(hold.chain);
  hold.chain = nullptr;
  FreeToks(hold.events, hold.eventCount);
  hold.events = nullptr;
  AccessUsedListForms();
  ResetUseResetForms();
  // Counts trials built here; a replayed rerun returns before this point.
  ++actually_ran;
  return 1;
}

void CheckConditionNameType() {
  // Cleared first, so the setting lasts only if the keyword is still present.
  tablesOnlyForConditionNames = 0;
  EntryRef* fields = Attrib(ExperimentEntry(), "DataFields");
  const SInt16 n = TokenCount(fields);
  for (SInt16 i = 0; i < n; ++i)
    if (SameText(Token(fields, i), "TABLE_CONDITION_NAMES")) {
      tablesOnlyForConditionNames = 1;
      return;
    }
}

}  // namespace factor
