// Building one Original trial (see the header).
#include "trials/original/BuildOriginalTrial.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/StringConstants.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/DefaultDurations.h"
#include "runtime/trials/ActionLists.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/original/OriginalAttributes.h"
#include "trials/original/OriginalCounts.h"
#include "trials/original/OriginalPatterns.h"
#include "trials/original/OriginalState.h"
#include "trials/original/OriginalStrings.h"

namespace original {

namespace {

// What the build under way holds, released by `ReleaseBuild`.
TokenValue* buildToks = nullptr;
SInt16 buildCount = 0;
// Head of the version markers the current reads gather; the reads reach it through
// appendVersionsHere, which points here only while optimizeNow is set.
VersionMarker* collectedVm = nullptr;
SInt16 buildFirstEvent = -1;  // the trial's first event while its events are being added

const char* Keyword(SInt16 slot) { return ConstantString(IMS_KEYWORDS, slot, ""); }

// "%s%ss" with the two texts: "EventActions", "TrialActions".
std::string ActionsName(SInt16 which) { return std::string(Keyword(which)) + Keyword(IMSAK) + "s"; }

void AddShort(infstr inf, SInt16 value) { infaddint(inf, value); }

// The pointer goes in as its raw bytes, so item k starts at byte k * sizeof(void*): with 8-byte
// pointers, the third one starts at byte 16. Null pointers take a full item too, which keeps
// positions equal to event indices.
void AddPointer(infstr inf, const void* p) {
  unsigned char bytes[sizeof p];
  std::memcpy(bytes, &p, sizeof p);
  for (unsigned char b : bytes) infaddchar(inf, b);
}

// The value text of an attribute ends in a blank after its last token.
void TrimTrailingBlanks(char* text) {
  // A text of blanks alone ends up empty; the n > 0 test stops the walk before it would read in
  // front of the buffer.
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) text[--n] = 0;
}

// A value array read while a reader may report an error; the report's
// Cancel unwinds past the reader, so a cancel procedure frees it.
struct HeldToks {
  TokenValue* toks;
  // The count has to travel with the array, since FreeToks needs both.
  SInt16 count;
};
void FreeHeldToks(LogicalAddress info) {
  auto* held = static_cast<HeldToks*>(info);
  FreeToks(held->toks, held->count);
  held->toks = nullptr;
}

// Each list element owns one share of its chain. The shares go back before ZeroList, which only
// empties the list and would lose them.
void ReleaseChains(ZYMList sources) {
  if (!sources) return;
  for (SInt16 i = 0; i < sources->count; ++i) FreeInherit(SourceAt(sources, i));
  ZeroList(sources);
}

// Runs when a reported error unwinds the build, and is called directly when an event cannot be
// built. With 12 events in the list and buildFirstEvent 9, it removes 3 starting at index 9.
void CancelBuild(LogicalAddress) {
  // A cancelled trial keeps none of its events.
  if (buildFirstEvent >= 0 && theExp && theExp->Events && buildFirstEvent < theExp->Events->count)
    RemoveListItems(theExp->Events, buildFirstEvent, static_cast<SInt16>(theExp->Events->count - buildFirstEvent));
  // Comes last because it sets buildFirstEvent back to -1, and the removal above still needs the
  // index.
  ReleaseBuild();
}

// The block trial `number` falls in, walking the blocks cyclically; -1
// when no block can hold it (a number below 1, no block, or every count 0).
SInt16 BlockOfTrial(ZYMList blocks, SInt16 number) {
  // With block counts 4 and 6 the cycle is 10. Trial 16 gives n = 15 % 10 + 1 = 6; the first block
  // leaves 2, the second leaves -4, so the answer is block 1. Trial 14 gives n = 4, which the
  // first block brings to 0, so the last trial of a block still belongs to it. A block with count
  // 0 is passed over because it leaves n above 0.
  if (!blocks || blocks->count == 0 || number < 1) return -1;
  SInt32 cycle = 0;
  for (SInt16 i = 0; i < blocks->count; ++i) cycle += BlockTrials(*static_cast<BlockDef*>(GetFromList(blocks, i)));
  if (cycle == 0) return -1;
  // Whole cycles change nothing: the walk starts in the last one.
  SInt32 n = (number - 1) % cycle + 1;
  for (SInt16 i = 0; i < blocks->count; ++i) {
    n -= BlockTrials(*static_cast<BlockDef*>(GetFromList(blocks, i)));
    if (n <= 0) return i;
  }
  return -1;
}

// The first token's text of `attr`, or null when it is a reference (a
// condition); the read says nothing about references.
const char* DurationText(EntryRef* attr, bool* isCondition) {
  // ConfigErr is shared by the script reads, so its value is put back afterwards: a reference
  // found here is an answer for the caller, not an error to carry on.
  const SInt16 savedErr = ConfigErr;
  const char* text = nullptr;
  {
    QuietReads quiet(kQuietCantReadValue);
    ConfigErr = 0;
    text = GetATokWithInfoAndVersions(attr, 0, nullptr, appendVersionsHere);
    *isCondition = ConfigErr == DirAccess;
  }
  ConfigErr = savedErr;
  return *isCondition ? nullptr : text;
}

// The duration of a new event into `rec`; the end action, when there is
// one, is made in `*action` and answered.
Action* ReadDuration(EventRec* rec, Action* action) {
  // Four outcomes: no attribute gives the device's default duration (or "0" for an event without a
  // device), an attribute without values gives "0", a reference goes to OrigBuildDurationAction,
  // and plain text is stored as it stands. The texts are added without duplicates, so events with
  // the same duration share one index.
  EntryRef* attr = FindAttribFromInfoList(evtInfos, Keyword(IMSDK));
  if (!attr) {
    if (rec->Type == -1) {
      rec->DurationIndex = AddToZYMList(theExp->EventRefStrings, "0", 1);
      return nullptr;
    }
    return AssignDefaultDuration(rec, action);
  }
  // An attribute without a value has no text to give: the event lasts 0.
  if (CountTokensWithVersions(attr, appendVersionsHere) <= 0) {
    rec->DurationIndex = AddToZYMList(theExp->EventRefStrings, "0", 1);
    return nullptr;
  }
  bool isCondition = false;
  const char* text = DurationText(attr, &isCondition);
  if (isCondition) {
    rec->DurationIndex = OrigBuildDurationAction(attr, action);
    // A negative index means the action could not be made; answering null then keeps DoAction from
    // adding an empty one.
    return rec->DurationIndex >= 0 ? action : nullptr;
  }
  rec->DurationIndex = AddToZYMList(theExp->EventRefStrings, text ? text : "0", 1);
  return nullptr;
}

// The name of event i: its name attribute, else the entry that holds its
// value.
std::string EventName(SInt16 i) {
  // evtInfos only borrows the chains of the tokens, so it is emptied without releasing them.
  // GatherEvent fills it again for the same event later.
  ZeroList(evtInfos);
  if (!revisedVersion) {
    AddToZYMList(evtInfos, &buildToks[i].info.refs, 0);
  } else {
    SInt16 n = 0;
    TokenValue* stimuli = StimuliOf(i, &n);
    for (SInt16 k = 0; k < n; ++k) AddToZYMList(evtInfos, &stimuli[k].info.refs, 0);
  }
  // The result lies in gims_buffer, which the next read overwrites; returning std::string takes a
  // copy in time.
  const char* named = GetIMSAtt(evtInfos, Keyword(IMSENK), nullptr);
  if (named) return named;
  EntryRef* where = revisedVersion ? factor::RefValue(buildToks[i]) : GetActualLocation(&buildToks[i].info);
  char buffer[kEntryNameBufferSize];
  return factor::NameOf(where, buffer);
}

// The stimulus texts and sources of event i into `tokensForODEV` and
// `evtInfos`; its combined source (one share) onto `collectEvtInfos`.
SInt16 GatherEvent(SInt16 i, TokenValue** stimuliOut) {
  // Both lists describe just one event, so whatever the preceding event left must go first.
  // Position k in one belongs to position k in the other.
  ZeroList(tokensForODEV);
  ZeroList(evtInfos);
  InheritRec* combined = nullptr;
  SInt16 n = 1;
  if (!revisedVersion) {
    *stimuliOut = &buildToks[i];
    AddToZYMList(tokensForODEV, buildToks[i].result.string ? buildToks[i].result.string : "", 0);
    AddToZYMList(evtInfos, &buildToks[i].info.refs, 0);
    combined = buildToks[i].info.refs;
    // The extra share is for collectEvtInfos. The token keeps its own, and ReleaseBuild gives back
    // both separately.
    UntrashInherit(combined);
  } else {
    TokenValue* stimuli = StimuliOf(i, &n);
    *stimuliOut = stimuli;
    for (SInt16 k = 0; k < n; ++k) {
      AddToZYMList(tokensForODEV, stimuli[k].result.string ? stimuli[k].result.string : "", 0);
      AddToZYMList(evtInfos, &stimuli[k].info.refs, 0);
      // The first chain is taken with a share of its own and the later ones are appended to it, so
      // the trial's reads can find attributes through any stimulus of the event.
      if (k == 0) {
        combined = stimuli[0].info.refs;
        UntrashInherit(combined);
      } else {
        combined = AppendInheritRecs(combined, stimuli[k].info.refs);
      }
    }
  }
  // An event without stimuli still has its place, so the trial's sources
  // stay in step with its events.
  AddToZYMList(collectEvtInfos, &combined, 0);
  return n;
}

// Reads the event's record; false when its type names no output device.
bool BuildNewEvent(SInt16 i, Qor_EventType* ev, SInt16 stimulusCount) {
  // Starts at 1, meaning an equal record may be shared. Any text new to its list, or actions that
  // must not be shared, turn it to 0, and the record is then added without looking for an equal
  // one.
  SInt16 dup = 1;
  // Copied because the attribute reads that follow reuse gims_buffer, where the type's text lies.
  const std::string type = GetIMSAtt(evtInfos, Keyword(IMSEVTK), "Text");
  SInt32 device = -1;
  if (!factor::SameText(type.c_str(), "NULL")) {
    device = ODEVNameToRef(type.c_str());
    if (device == -1) {
      char text[512];
      std::snprintf(text, sizeof text, OriginalText(os_NO_DEVICE, "'ODEV' not found for type \"%s\"."),
                    type.c_str());
      OriginalError(text);
      return false;
    }
  }
  // An event of type "NULL" has no device and so gets stimulus 0; its record keeps Type -1, which
  // ReadDuration checks.
  ev->Stimulus = device == -1 ? 0
                              : AllocODEVitem(reinterpret_cast<Ptr>(tokensForODEV), reinterpret_cast<Ptr>(evtInfos),
                                              stimulusCount, device);
  EventRec rec{};
  rec.Type = device;
  // The name came from the script before the reads were collected.
  GetIMSAtt(evtInfos, Keyword(IMSENK), nullptr);
  // The slot is i + 1 because "START" takes slot 0 of eventNames: the first token's event finds
  // its name in slot 1.
  rec.Name = AddToZYMList(theExp->EventNames, GetFromList(eventNames, static_cast<SInt16>(i + 1)), 1);
  rec.Tag = GetIMSAtt(evtInfos, Keyword(IMSETGK), theExp->EventNames, -1, &dup);
  rec.OnsetRef = GetIMSAtt(evtInfos, Keyword(IMSORK), theExp->EventRefStrings, -1, &dup);
  rec.EndRef = GetIMSAtt(evtInfos, Keyword(IMSENRK), theExp->EventRefStrings, -1, &dup);
  rec.ClearTypeIndex = GetIMSAtt(evtInfos, Keyword(IMSCTK), theExp->FlagStrings, -1, &dup);
  rec.LoadTime = std::atol(GetIMSAtt(evtInfos, Keyword(IMSLK), "0"));
  Action durationAction{};
  Action* action = ReadDuration(&rec, &durationAction);
  // Must follow ReadDuration, since the end action made there is stored together with the event's
  // other actions.
  rec.ActionArrayIndex = DoAction(ActionsName(IMSEVK).c_str(), evtInfos, action, &dup, 0);
  rec.ClearType = 0;
  rec.Flags.Inited = 0;
  ev->Rec = AddToZYMList(theExp->EventRecs, &rec, dup);
  return true;
}

// Reads the trial entry's value into `buildToks`; revised, each event
// entry's stimuli too.
void ReadTrialValue(EntryRef* trialEntry, InheritRec* blockChain) {
  // The array goes straight into the build's state, so CancelBuild can free it if a later read
  // unwinds.
  buildToks = revisedVersion ? GetRefsWithVersions(trialEntry, &buildCount, nullptr)
                             : GetToksWithVersions(trialEntry, &buildCount, nullptr);
  if (buildCount < 0) buildCount = 0;
  // Lets lookups from an event go on to the block's entry. It is done before the stimuli are read,
  // because their chains take over the event's chain and get the block's along with it.
  if (blockChain)
    for (SInt16 i = 0; i < buildCount; ++i) buildToks[i].info.refs = AppendInheritRecs(buildToks[i].info.refs, blockChain);
  if (!revisedVersion) return;
  zeroinf(stimValues);
  zeroinf(stimCounts);
  // Each event adds exactly one pointer and one count, even when it has no entry or no values
  // (null and 0), so StimuliOf can go by the event's index. Storing them at once also lets a
  // cancel in a later event free the earlier ones.
  for (SInt16 i = 0; i < buildCount; ++i) {
    EntryRef* event = factor::RefValue(buildToks[i]);
    SInt16 n = 0;
    TokenValue* stimuli = event ? GetToksWithVersions(event, &n, nullptr) : nullptr;
    if (n < 0) n = 0;
    for (SInt16 k = 0; k < n; ++k) stimuli[k].info.refs = AppendInheritRecs(stimuli[k].info.refs, buildToks[i].info.refs);
    AddPointer(stimValues, stimuli);
    AddShort(stimCounts, n);
  }
}

// A trial-pattern hit: every event takes the cached event's record and a
// new stimulus with the cached one's attributes and its own texts.
void ReuseTrial(SInt16 evtStart) {
  // The cached trial's "START" event sits at evtStart, so its first real event is one further:
  // with evtStart 20, event 0 copies from index 21.
  for (SInt16 i = 0; i < buildCount; ++i) {
    TokenValue* stimuli = nullptr;
    GatherEvent(i, &stimuli);
    // Taken by value, since the AddToZYMList below grows the same list and a pointer into it might
    // not stay good.
    const auto cached = *static_cast<Qor_EventType*>(GetFromList(theExp->Events, static_cast<SInt16>(evtStart + i + 1)));
    Qor_EventType ev{};
    ev.Status = 0;
    ev.EventNumber = static_cast<SInt16>(i + 1);
    ev.Rec = cached.Rec;
    const auto* rec = static_cast<EventRec*>(GetFromList(theExp->EventRecs, cached.Rec));
    ev.Stimulus = NewStimOldAttribs(rec->Type, cached.Stimulus, tokensForODEV);
    AddToZYMList(theExp->Events, &ev, 0);
  }
}

}  // namespace

EntryRef* FindAttribFromInfoList(ZYMList sources, const char* name) {
  if (!sources || !name) return nullptr;
  // The order of the sources decides: when two stimuli both lead to the attribute, the one listed
  // first wins.
  for (SInt16 i = 0; i < sources->count; ++i)
    if (EntryRef* attr = LocateAttribFromInherit(SourceAt(sources, i), name)) return attr;
  return nullptr;
}

// The text is good only until the next call, as all of them share gims_buffer. Callers add it to a
// list, convert it or copy it before reading another attribute.
const char* GetIMSAtt(ZYMList sources, const char* name, const char* deflt) {
  EntryRef* attr = FindAttribFromInfoList(sources, name);
  if (!attr || CountTokensWithVersions(attr, appendVersionsHere) <= 0) return deflt;
  // Emptied first, so that a read that writes nothing does not leave the preceding attribute's
  // text behind.
  gims_buffer[0] = 0;
  if (!EntriesToBufferWithVersions(attr, gims_buffer, 0, kGimsBufferSize, appendVersionsHere)) return deflt;
  TrimTrailingBlanks(gims_buffer);
  return gims_buffer;
}

SInt16 GetIMSAtt(ZYMList sources, const char* name, ZYMList list, SInt16 deflt, SInt16* dup) {
  const char* text = GetIMSAtt(sources, name, nullptr);
  if (!text || !list) return deflt;
  if (!dup) return AddToZYMList(list, text, 0);
  // A list of 3 texts shows the rule: a text equal to item 1 answers 1 and leaves the status
  // alone, while a new one gets index 3, which is not below the old count, and sets it to 0.
  const SInt16 before = list->count;
  const SInt16 index = AddToZYMList(list, text, 1);
  if (index >= before) *dup = 0;
  return index;
}

SInt16 ReadFuncTypeAttrib(const char* name, ZYMList sources, ZYMList lists, ActionReader reader, SInt16* dup,
                          SInt16 first, SInt16 second, SInt16 mode) {
  SInt16 ok = 1;
  zeroinf(funcIndices);
  // Every distinct attribute once, however many sources lead to it.
  std::vector<EntryRef*> read;
  // Several stimuli of one event can share an ancestor and so lead to the same attribute; reading
  // it once per source would repeat its actions.
  for (SInt16 i = 0; sources && i < sources->count; ++i) {
    EntryRef* attr = LocateAttribFromInherit(SourceAt(sources, i), name);
    if (!attr) continue;
    bool seen = false;
    for (EntryRef* other : read) seen = seen || ReferenceSameEntry(attr, other);
    if (seen) continue;
    read.push_back(attr);
    SInt16 n = 0;
    HeldToks held{GetToksAndRefsWithVersions(attr, &n, appendVersionsHere), n};
    PushCancelProc(FreeHeldToks, &held);
    const SInt16 result = reader(attr, held.toks, n, funcIndices, appendVersionsHere, mode);
    PopCancelProc();
    FreeHeldToks(&held);
    // One attribute that must not be shared marks the whole block, yet the remaining attributes
    // are still read so that none of their actions are missing.
    if (result < 0) ok = 0;
  }
  // The extra indices follow those of the attributes, with `first` at the very end, which is where
  // the duration action lands.
  if (second != -1) AddShort(funcIndices, second);
  if (first != -1) AddShort(funcIndices, first);
  if (inflength(funcIndices) == 0) return -1;
  // The status only goes from 1 to 0 here; a 0 set by an earlier attribute of the record stays.
  if (dup && *dup) *dup = ok;
  return AddBlockToZYMList(lists, inftext(funcIndices), static_cast<SInt16>(inflength(funcIndices)), ok);
}

SInt16 DoAction(const char* name, ZYMList sources, Action* durationAction, SInt16* dup, SInt16 mode) {
  SInt16 first = -1;
  // Added without duplicates, so events with an equal duration action share one entry of
  // theExp->Actions.
  if (durationAction) first = AddToZYMList(theExp->Actions, durationAction, 1);
  return ReadFuncTypeAttrib(name, sources, theExp->ActionIndexArrays, ReadStdActions, dup, first, -1, mode);
}

SInt16 OrigBuildDurationAction(EntryRef* attribute, Action* action) {
  SInt16 n = 0;
  HeldToks held{GetToksAndRefsWithVersions(attribute, &n, appendVersionsHere), n};
  PushCancelProc(FreeHeldToks, &held);
  // The duration's text gets its index before the action is built, because BuildDurationAction
  // takes that index. On failure the index is given up and the action is cleared, so no
  // half-filled action reaches the caller.
  SInt16 index = GetDurationString(held.toks, n);
  if (!BuildDurationAction(attribute, held.toks, n, index, action, appendVersionsHere)) {
    *action = Action{};
    index = -1;
  }
  PopCancelProc();
  FreeHeldToks(&held);
  return index;
}

// Serves the normal end, a cancel and the start of the next build, so it has to cope with a build
// that stopped anywhere. The stimuli go first: StimuliOf finds them through stimValues and
// stimCounts, which are emptied right after.
void ReleaseBuild() {
  for (SInt16 i = 0; i < buildCount; ++i) {
    SInt16 n = 0;
    TokenValue* stimuli = StimuliOf(i, &n);
    FreeToks(stimuli, n);
  }
  if (stimValues) zeroinf(stimValues);
  if (stimCounts) zeroinf(stimCounts);
  FreeToks(buildToks, buildCount);
  buildToks = nullptr;
  buildCount = 0;
  ReleaseChains(collectEvtInfos);
  ReleaseVersionMarkers(&collectedVm);
  // Cleared because device reads in OriginalAttributes.cpp use it too; outside a build they would
  // go on adding markers to collectedVm.
  appendVersionsHere = nullptr;
  optimizeNow = 0;
  buildFirstEvent = -1;
}

// Looks for reuse at two levels. A trial whose pattern is known takes the stored trial and event
// records and gets only new stimuli. Otherwise each event is either taken from an event pattern or
// built anew, and the finished trial is stored as a pattern itself. Failures before PushCancelProc
// simply return, as nothing has been added yet.
SInt16 BuildOneOrigTrial(TrialType* trial, ExperimentType* exp) {
  theExp = exp;
  // Looked up once and kept for later trials; rememberIsBlocks tells whether it is a list of
  // blocks or a single trial entry, and so which cast below is right.
  if (!rememberFrom) rememberFrom = GetFromForTrials(nullptr, &rememberIsBlocks);
  if (!rememberFrom || !exp || !exp->Events) return 0;

  EntryRef* trialEntry = nullptr;
  InheritRec* blockChain = nullptr;
  if (rememberIsBlocks) {
    auto blocks = static_cast<ZYMList>(rememberFrom);
    const SInt16 which = BlockOfTrial(blocks, trial->TrialNumber);
    if (which < 0) {
      char text[256];
      std::snprintf(text, sizeof text,
                    OriginalText(os_NO_BLOCK, "No block for trial %hd: every block count is 0."), trial->TrialNumber);
      OriginalError(text);
      return 0;
    }
    const auto* def = static_cast<BlockDef*>(GetFromList(blocks, which));
    trialEntry = def->entry;
    blockChain = def->inh;
  } else {
    trialEntry = static_cast<EntryRef*>(rememberFrom);
  }

  // Also leaves buildFirstEvent at -1, so a cancel while the trial's value is being read removes
  // no events of other trials.
  ReleaseBuild();
  PushCancelProc(CancelBuild, nullptr);
  ReadTrialValue(trialEntry, blockChain);

  trial->FirstEvent = theExp->Events->count;
  trial->Status = 0;
  buildFirstEvent = trial->FirstEvent;
  // Each trial opens with an event numbered 0 that stands for no token, so token i becomes event i
  // + 1. A value of 3 tokens gives 4 events, hence the buildCount + 1 in NumEvents.
  Qor_EventType start{};
  start.Status = 0;
  start.EventNumber = 0;
  start.Rec = 0;
  AddToZYMList(theExp->Events, &start, 0);

  SInt16 evtStart = -1;
  const SInt16 known = CheckForTrialPattern(buildCount, buildToks, &evtStart);
  if (known >= 0) {
    trial->Rec = known;
    ReuseTrial(evtStart);
  } else {
    TrialRec tr{};
    tr.NumEvents = static_cast<SInt16>(buildCount + 1);
    tr.Flags.Inited = 0;
    ZeroList(eventNames);
    AddToZYMList(eventNames, "START", 0);
    // All names are listed before the first event is built, so OrigMatchEventIndex can also find
    // an event that comes later in the trial.
    for (SInt16 i = 0; i < buildCount; ++i) AddToZYMList(eventNames, EventName(i).c_str(), 0);

    ReleaseChains(collectEvtInfos);
    SInt16 trialDup = 1;
    // Markers are worth collecting only when some cache will use them. The target is set after the
    // names are read and before the first event is gathered.
    optimizeNow = optimizeAny;
    appendVersionsHere = optimizeNow ? &collectedVm : nullptr;

    for (SInt16 i = 0; i < buildCount; ++i) {
      Qor_EventType ev{};
      ev.Status = 0;
      ev.EventNumber = static_cast<SInt16>(i + 1);
      TokenValue* stimuli = nullptr;
      const SInt16 n = GatherEvent(i, &stimuli);
      SInt32 stimulus = 0;
      VersionMarker* cachedVm = nullptr;
      ev.Rec = CheckForEventPattern(&buildToks[i].info, stimuli, n, &stimulus, &cachedVm);
      if (ev.Rec < 0) {
        if (!BuildNewEvent(i, &ev, n)) {
          // The procedure is taken off the stack before it is called by hand, so it runs only
          // once. The trial's events, the opening one included, are gone when 0 is returned.
          PopCancelProc();
          CancelBuild(nullptr);
          return 0;
        }
        if (optimizeEvents) {
          // The markers gathered for this event move to its token, replacing the older ones.
          // Clearing collectedVm hands over ownership and lets the next event start with an empty
          // collection.
          FreeVersionMarkers(buildToks[i].info.versions);
          buildToks[i].info.versions = collectedVm;
          collectedVm = nullptr;
          AddEventPattern(ev.Rec, &buildToks[i].info, ev.Stimulus, stimuli, n);
        }
      } else {
        const auto* rec = static_cast<EventRec*>(GetFromList(theExp->EventRecs, ev.Rec));
        ev.Stimulus = NewStimOldAttribs(rec->Type, stimulus, tokensForODEV);
        if (cachedVm) {
          // The token takes over the cached event's markers, since this event's attributes were
          // not read again. AddTrialPattern later receives them with buildToks.
          FreeVersionMarkers(buildToks[i].info.versions);
          buildToks[i].info.versions = cachedVm;
        }
        ReleaseVersionMarkers(&collectedVm);
      }
      AddToZYMList(theExp->Events, &ev, 0);
    }

    // The trial's own reads, collected only for the trial cache.
    optimizeNow = optimizeTrials;
    if (!optimizeNow) ReleaseVersionMarkers(&collectedVm);
    appendVersionsHere = optimizeNow ? &collectedVm : nullptr;
    // The trial's attributes are looked up along the combined sources of all its events, in event
    // order, so the first event that leads to one decides.
    tr.Condition = GetIMSAtt(collectEvtInfos, Keyword(IMSCNK), theExp->ConditionNames, -1, &trialDup);
    tr.MinLoadTime = std::atol(GetIMSAtt(collectEvtInfos, Keyword(IMSMLTK), "0"));
    tr.ActionArrayIndex = DoAction(ActionsName(IMSTK).c_str(), collectEvtInfos, nullptr, &trialDup, 1);
    trial->Rec = AddToZYMList(theExp->TrialRecs, &tr, trialDup);
    // Needs the final record index and the first event's index: a later hit gets them back as
    // `known` and `evtStart`.
    AddTrialPattern(trial->Rec, trial->FirstEvent, buildCount, buildToks, collectedVm);
  }

  // Popped first, so the release below cannot be followed by a cancel that would remove the
  // finished events.
  PopCancelProc();
  ReleaseBuild();
  return 1;
}

}  // namespace original
