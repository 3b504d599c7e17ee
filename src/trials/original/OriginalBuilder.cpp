// The Original builder module: registered as
// "StimList(STIM)/Original(ORIG)/EventList(EVTL)/ExtraCrispy(XTCR)", one main
// entry and one message table for all four names. The ID of every call to
// the main picks the variant: 'EVTL' and 'XTCR' the revised one, whose
// trial tokens name event entries. 'BPRE' prepares what a run builds from,
// 'BRES' gives it and the caches back.
#include "trials/original/OriginalBuilder.h"

#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "trials/TrialsModules.h"
#include "trials/console/ConsoleCalls.h"
#include "trials/factor/design/EventAttributes.h"
#include "trials/original/BuildOriginalTrial.h"
#include "trials/original/OriginalAttributes.h"
#include "trials/original/OriginalCounts.h"
#include "trials/original/OriginalPatterns.h"
#include "trials/original/OriginalState.h"
#include "trials/original/OriginalStrings.h"

namespace original {

namespace {

using trials_console::Row;
using Console =
    trials_console::Calls<DoOrigGetConsoleDef, DoScriptToConRun, DoConToScriptRun, DoScriptToConPr, DoConToScriptPr>;


// The lists and byte strings made here last from 'kQORXInit' to 'kQORXDeinit' and are reused from
// one run to the next. The two pattern lists start empty, and 'BRES' empties them again without
// destroying them.
void CreateStorage() {
  eventNames = InitZYMList(0, Cstring, 10);
  tokensForODEV = InitZYMList(0, Cstring, 5);
  evtInfos = InitZYMList(sizeof(InheritRec*), structure, 5);
  collectEvtInfos = InitZYMList(sizeof(InheritRec*), structure, 10);
  trialPatterns = InitZYMList(sizeof(KnownTrialPattern), structure, 5);
  eventPatterns = InitZYMList(sizeof(KnownEventPattern), structure, 10);
  funcIndices = newinfstr(20);
  stimValues = newinfstr(40);
  stimCounts = newinfstr(20);
}

// Taken by reference so that the global itself becomes null, and later null tests see that the
// list is gone.
void KillIf(ZYMList& list) {
  if (list) KillList(list);
  list = nullptr;
}

void TossIf(infstr& inf) {
  if (inf) tossinfstr(inf);
  inf = nullptr;
}

// Gives back what 'BPRE' prepared and empties the caches.
void Reset() {
  // The flag goes along with the pointer because `ReleaseFrom` uses it to decide whether to cast
  // to a block list or to an entry, so both are cleared only afterwards.
  ReleaseFrom(rememberFrom, rememberIsBlocks);
  rememberFrom = nullptr;
  rememberIsBlocks = 0;
  FreeTrialPatterns();
  FreeEventPatterns();
  appendVersionsHere = nullptr;
}

void DestroyStorage() {
  // The build and the caches go first: `Reset` walks the pattern lists to give back the shares
  // held in their records. Killing those lists earlier would lose the shares.
  ReleaseBuild();
  Reset();
  // `Reset` has already freed the list if `rememberFrom` was the block list, and `ReleaseFrom`
  // nulled `blockList` then. What is left here is a list that was not remembered.
  if (blockList) ReleaseFrom(blockList, 1);
  FreeDeviceLists();
  KillIf(eventNames);
  KillIf(tokensForODEV);
  KillIf(evtInfos);
  KillIf(collectEvtInfos);
  KillIf(trialPatterns);
  KillIf(eventPatterns);
  TossIf(funcIndices);
  TossIf(stimValues);
  TossIf(stimCounts);
  factor::KillAllAvailLists(StimLists, kPooledLists);
  factor::KillAllAvailLists(InfoLists, kPooledLists);
}

void Prepare(SInt16 mode) {
  appendVersionsHere = nullptr;
  // Must be set before `GetFromForTrials`, because building the block list reads it to choose
  // between the "Practice" names and the plain ones.
  origExpMode = mode;
  // The old source is released before a new one is made. In block mode both globals point to one
  // list, and `GetFromForTrials` frees `blockList` itself, so the other order would free that list
  // twice.
  ReleaseFrom(rememberFrom, rememberIsBlocks);
  rememberFrom = GetFromForTrials(nullptr, &rememberIsBlocks);
  CheckOptimizations(nullptr);
}

}  // namespace

// The row with a zero ID ends the table, which is why the array has one element more than
// `kOriginalTableRows`.
CodeFuncPair OriginalFuncs[kOriginalTableRows + 1] = {
    {'BDEF', Row(Console::Def)},
    {'BSCR', Row(Console::ToConsoleRun)},
    {'BCSR', Row(Console::ToScriptRun)},
    {'BSCP', Row(Console::ToConsolePreview)},
    {'BCSP', Row(Console::ToScriptPreview)},
    {'BB1T', Row(BuildOneOrigTrial)},
    {'BCNT', Row(OriginalCountTrials)},
    {'BVAL', Row(CheckCountGetFromList_O)},
    {'BATR', Row(GetEventAttribute)},
    {'BLST', Row(GetEventAttributeLists)},
    {'BREF', Row(OrigGetAttribRefList)},
    {'BR2S', Row(OrigRef2Source)},
    {'BDEN', Row(LowestLevelSource)},
    {'BDWV', Row(OrigDoneWithStims)},
    {'BDWS', Row(OrigDoneWithInfoList)},
    {'BDWR', Row(OrigDoneWithRefList)},
    {'BAVL', Row(OrigAppendValue)},
    {'BASR', Row(OrigAppendInfo)},
    {'BS4D', Row(OrigGetDefSource)},
    {'BETL', Row(OrigMatchEventIndex)},
    {0, nullptr},
};

}  // namespace original

SInt16 OriginalMain(SInt32 msg, SInt16, void* params, SInt32 id) {
  using namespace original;
  // Set before the switch on each call, whatever the message, so the variant in force is that of
  // the latest call to the main.
  revisedVersion = id == 'EVTL' || id == 'XTCR' ? 1 : 0;
  switch (msg) {
    case kQORXInit:
      InitAllTables(params);
      LoadOriginalStrings();
      CreateStorage();
      return 1;
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = OriginalFuncs;
      return 1;
    case kQORXDeinit:
      DestroyStorage();
      FreeOriginalStrings();
      return 1;
    case kBuilderInit:
      return 1;
    case kBuilderPrepare:
      // Without a parameter the mode is 0, an ordinary run and not practice.
      Prepare(params ? *static_cast<SInt16*>(params) : SInt16{0});
      return 1;
    case kBuilderReset:
      Reset();
      return 1;
    default:
      return 0;
  }
}
