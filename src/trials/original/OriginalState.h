// The Original builder's records and its one set of state. Its four
// registrations ("StimList", "Original", "EventList", "ExtraCrispy") are one
// module; the ID of each call only picks the plain or the revised variant.
//
// The names live in `namespace original`: the Factor builder has its own
// `blockModeOn`, `blockList`, `BlockDef` and others with other meanings.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/factor/module/FactorState.h"

namespace original {

// One block of block mode.
struct BlockDef {
  EntryRef* entry;  // the block entry; one share held
  SInt16 trialCount;
  SInt16 blocked;   // the count is in blocks: multiplied by `blockMultiplier`
  InheritRec* inh;  // the block token's source chain; one share held
};

// One cached trial.
struct KnownTrialPattern {
  SInt16 Rec;       // index in `TrialRecs`
  SInt16 evtStart;  // index in `Events` of the cached trial's start event
  SInt16 count;     // its events, the start event not counted
  TokenValue* events;  // copies of the event tokens: only `info` is kept (shares)
  VersionMarker* vers;  // markers of the trial's own reads; one share
  // Revised variant: the stimuli's chains of all events in a row (shares),
  // the number per event, and the number of events.
  InheritRec** stims;
  SInt16* stimCounts;
  SInt16 stimCount;
};

// One cached event.
struct KnownEventPattern {
  SInt16 Rec;  // index in `EventRecs`
  TokInfo info;  // the event token's chain and markers; shares
  SInt32 stimulusAttribs;  // the stimulus made for it
  InheritRec** stims;  // revised: its stimuli's chains (shares)
  SInt16 stimCount;
};

// The pools share the Factor builder's record and procedures.
using factor::ListAvailStruct;
constexpr SInt16 kPooledLists = factor::kPooledLists;

// ---- The state ------------------------------------------------------------------------

extern SInt16 revisedVersion;  // 1 when called as 'EVTL' or 'XTCR'
extern SInt16 origExpMode;     // 0 run, nonzero practice
// What 'BPRE' prepared: the experiment entry (one share) or, when
// `rememberIsBlocks`, the block list; none between runs.
extern void* rememberFrom;
extern SInt16 rememberIsBlocks;
extern SInt16 blockModeOn;
extern ZYMList blockList;  // BlockDef
extern SInt16 blockMultiplier;
extern SInt16 optimizeTrials;
extern SInt16 optimizeEvents;
extern SInt16 optimizeAny;
extern SInt16 optimizeNow;
// Where the script reads of a build record their markers; none while
// caching is off.
extern VersionMarker** appendVersionsHere;
extern ExperimentType* theExp;
extern ZYMList eventNames;      // C strings, "START" first
extern ZYMList tokensForODEV;   // C strings: the stimulus texts of the event being built
extern ZYMList evtInfos;        // InheritRec*: the sources of the event being built (borrowed)
extern ZYMList collectEvtInfos; // InheritRec*: one combined source per event (shares)
extern infstr funcIndices;      // SInt16 action indices being collected
extern infstr stimValues;       // revised: TokenValue* per event of the trial
extern infstr stimCounts;       // revised: SInt16 per event of the trial
extern ZYMList trialPatterns;   // KnownTrialPattern
extern ZYMList eventPatterns;   // KnownEventPattern
extern ListAvailStruct StimLists[kPooledLists];
extern ListAvailStruct InfoLists[kPooledLists];
constexpr SInt16 kGimsBufferSize = 256;
extern char gims_buffer[kGimsBufferSize];

}  // namespace original
