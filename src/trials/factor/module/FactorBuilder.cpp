// The Factor builder module: registered as
// "Factor(FACT:ACTN)/Barbecue(BBQ )/Factor2(FAC2)", one main entry and one
// message table for all three names. 'BINT' picks the factor engine by the
// ID the module was bound under; 'BPRE' reads the run's block structure,
// 'BRES' frees it; 'fLSF' switches preview runs on and off.
#include "trials/factor/module/FactorBuilder.h"

#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "trials/TrialsModules.h"
#include "trials/console/ConsoleCalls.h"
#include "trials/factor/design/BlockTree.h"
#include "trials/factor/design/BuildFactorTrial.h"
#include "trials/factor/design/EventAttributes.h"
#include "trials/factor/engine/FactorEngine.h"
#include "trials/factor/module/FactorFunctions.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorState.h"
#include "trials/factor/module/FactorStrings.h"
#include "trials/factor/engine/OldFactorEngine.h"
#include "trials/factor/design/StimulusReuse.h"
#include "trials/factor/design/TrialCounts.h"

namespace factor {

namespace {

using trials_console::As;
using trials_console::Row;
using Console = trials_console::Calls<FactDoGetConsoleDef, FactDoScriptToConRun, FactDoConToScriptRun,
                                      FactDoScriptToConPr, FactDoConToScriptPr>;

// Gives FactCheckRefs the signature that the function table needs: one QORXArg in, one out. The 0
// is a fixed result, not a status.
QORXArg DirectCheckRefs(QORXArg ok) {
  FactCheckRefs(As<SInt16>(ok));
  return 0;
}
QORXArg DirectOutputCheckData(QORXArg report) {
  FactOutputCheckData(reinterpret_cast<infstr>(report));
  return 0;
}

// The working storage of one trial build and of a run, made at 'INIT'.
void CreateStorage() {
  tokensForODEV = InitZYMList(0, Cstring, 5);
  factorEventNames = InitZYMList(0, Cstring, 10);
  // The elements are pointers to records, so killing this list does not by itself release what
  // they point to.
  evtInfos = InitZYMList(sizeof(InheritRec*), structure, 10);
  memoryList = InitZYMList(sizeof(EventAttribMemory), structure, 5);
  // Any of these lists may be null if memory ran out, so a compare function is set only on a list
  // that was made.
  if (memoryList) memoryList->compare = CompareTagNames;
  constantList = InitZYMList(sizeof(ConstantRecord), structure, 5);
  if (constantList) constantList->compare = ConstantCompare;
  tempConditionList = InitZYMList(sizeof(ConditionRec), structure, 5);
  preCountFactors = InitZYMList(sizeof(PreCountFactorization), structure, 4);
  usedListForms = InitZYMList(sizeof(void*), structure, 5);
  nestedFactors = InitZYMList(sizeof(LevelRec), structure, 5);
  if (nestedFactors) nestedFactors->compare = SameNestedFactor;
  randomReinsertTrials = InitZYMList(sizeof(SInt16), structure, 5);
  endReinsertTrials = InitZYMList(sizeof(SInt16), structure, 5);
  funcIndices = newinfstr(20);
  tokenInf = newinfstr(50);
  entrylist.clear();
  conditionname = newinfstr(50);
  optimized = newinfstr(50);
  nooptimized = newinfstr(50);
  nestedFactorStack = newinfstr(10);
  // Makes the old engine's two lists, which its set-up needs before the first set is read.
  InitializeOldFactorStuff();
}

// Takes the variable by reference and clears it, so a second call does nothing and later null
// tests see that the list is gone.
void KillIf(ZYMList& list) {
  if (list) KillList(list);
  list = nullptr;
}

void TossIf(infstr& inf) {
  if (inf) tossinfstr(inf);
  inf = nullptr;
}

// Gives back the records first, while the lists that lead to them still exist, and then the lists
// and text buffers themselves.
void DestroyStorage() {
  // What a reading cut short by a cancel left behind; its records live in
  // the compiled experiment's zone, so only while that zone does.
  if (imsZone) {
    FreeConstants();
    // With a block list present, FactFreeBlockMode is given the whole structure. Without one, a
    // reading may have stopped before the list was made, so nested sets and counts are freed
    // separately.
    if (blockList) {
      FactFreeBlockMode(blockList);
    } else {
      FreeEmbeddedFactors();
      FreeCountAndPreCountStuff();
    }
  }
  factorBlockStruct = nullptr;
  KillIf(tokensForODEV);
  KillIf(factorEventNames);
  KillIf(evtInfos);
  KillIf(memoryList);
  KillIf(constantList);
  KillIf(tempConditionList);
  KillIf(preCountFactors);
  KillIf(usedListForms);
  KillIf(nestedFactors);
  KillIf(randomReinsertTrials);
  KillIf(endReinsertTrials);
  TossIf(funcIndices);
  TossIf(tokenInf);
  entrylist.clear();
  // clear() keeps the vector's capacity; this asks for that memory to be returned as well.
  entrylist.shrink_to_fit();
  TossIf(conditionname);
  TossIf(optimized);
  TossIf(nooptimized);
  TossIf(nestedFactorStack);
  KillAllAvailLists(StimLists, kPooledLists);
  KillAllAvailLists(InfoLists, kPooledLists);
  KillIf(durationBlocks);
  // The old engine's deinitialiser kills just tempFactorList, so its shared sets are dropped here.
  KillIf(scopeds);
  DeinitializeOldFactorStuff();
}

// Sets up the state of a run. The mode and the checks come before the block structure is read, and
// leftovers of the previous build are cleared after it.
void Prepare(SInt16 mode) {
  factExpMode = mode;
  CheckFactorOptimize(nullptr);
  CheckConditionNameType();
  ForgetCountWarning();
  // From here on factorBlockStruct is set if the reading succeeded, which makes
  // OldReadCurrentFactorValue take levels from the records instead of from the script entries.
  factorBlockStruct = FactGetFromForTrials(1, nullptr);
  continueSameBlock = 0;
  if (optimized) zeroinf(optimized);
  if (nooptimized) zeroinf(nooptimized);
  // Minus one stands for "no position", since 0 is a valid one.
  omitKeywordPosition = -1;
  unschedKeywordPosition = -1;
  eventVm = nullptr;
}

void EndBuildSet() {
  if (durationBlocks) ZeroList(durationBlocks);
  duration_extras = 0;
  rerun_extras = 0;
  skipped_block_count = 0;
  // The order matters: finished_ok takes over the flag before it is cleared for the next set.
  finished_ok = actually_ran;
  actually_ran = 0;
}

// Frees what one experiment built and returns the counters to their start, but keeps the lists
// from CreateStorage so the next Prepare can use them.
void Reset() {
  FreeConstants();
  // If a reading did not get as far as setting factorBlockStruct, blockList is handed over
  // instead.
  FactFreeBlockMode(factorBlockStruct ? factorBlockStruct : blockList);
  // Cleared straight after the structure is freed, because other code takes a non-null pointer to
  // mean that a build is under way.
  factorBlockStruct = nullptr;
  currentCondition = nullptr;
  currentDef = nullptr;
  blockRef = nullptr;
  conditionRef = nullptr;
  finished_ok = 0;
  extraAccessOnOldBlock = 0;
  // Reruns, skipped blocks and duration trials counted for the experiment
  // that ends do not pass to the next one.
  rerun_extras = 0;
  skipped_block_count = 0;
  duration_extras = 0;
  // The lists are emptied and not killed, as they were made once at 'INIT' and serve the next
  // experiment too.
  if (endReinsertTrials) ZeroList(endReinsertTrials);
  if (randomReinsertTrials) ZeroList(randomReinsertTrials);
}

}  // namespace

// Pairs a four-character code with the function to call, and the row of code 0 ends the table. A
// new row also needs kFactorTableRows raised, since the array size comes from it.
CodeFuncPair FactorFuncs[kFactorTableRows + 1] = {
    {'BDEF', Row(Console::Def)},
    {'BSCR', Row(Console::ToConsoleRun)},
    {'BCSR', Row(Console::ToScriptRun)},
    {'BSCP', Row(Console::ToConsolePreview)},
    {'BCSP', Row(Console::ToScriptPreview)},
    {'BB1T', Row(BuildOneFactorTrial)},
    {'BCNT', Row(FactorCountTrials)},
    {'BVAL', Row(CheckCountGetFromList)},
    {'BATR', Row(FactGetEventAttribute)},
    {'BLST', Row(FactGetEventAttributeLists)},
    {'BREF', Row(FactGetAttribRefList)},
    {'BR2S', Row(FactRef2Source)},
    {'BDEN', Row(FactLowestLevelSource)},
    {'BDWV', Row(FactDoneWithStims)},
    {'BDWS', Row(FactDoneWithInfoList)},
    {'BDWR', Row(FactDoneWithRefList)},
    {'BAVL', Row(FactAppendValue)},
    {'BASR', Row(FactAppendInfo)},
    {'BS4D', Row(FactGetDefSource)},
    {'BCRF', Row(DirectCheckRefs)},
    {'BCHK', Row(DirectOutputCheckData)},
    {'BETL', Row(FactMatchEventIndex)},
    {'SMSG', Row(FactReadExtResultNames)},
    {'PGPP', Row(FactGetProcParams)},
    {'FAnc', Row(FactNextCrossing)},
    {'FArt', Row(FactRerurnTrial)},
    {'FAqb', Row(FactQuitBlock)},
    {'XRES', Row(FactDoExtResult)},
    {'Xfac', Row(FactGetFactorValue)},
    {'Xlst', Row(FactGetListValue)},
    {'Xstg', Row(FactorSetTag)},
    {'Xgtg', Row(FactorGetTag)},
    {'Xblk', Row(FactorBlockAttrib)},
    {'Xgrp', Row(FactorGroupAttrib)},
    {'Xcnd', Row(FactorConditionAttrib)},
    {'Xrmd', Row(FactorRunModeAttrib)},
    {0, nullptr},
};

// Chosen at each call, so the title of a message follows the current value of newFactorStyle.
const char* FactorHeader() {
  return newFactorStyle ? FactorText(fs_TABLE_HEADER, "Factor2 Script Reader")
                        : FactorText(fs_OLD_HEADER, "Factor Script Reader");
}

// The common way out for the errors of both old-engine files. The flags offer a cancel and make it
// the default, so callers free or pop what they hold before they report.
void FactorError(const char* text) { MsgPrint(FactorHeader(), 0, text, ALLOW_CANCEL | CANCEL_DEFAULT, LogFP); }

}  // namespace factor

// Returns 1 for a message it handles and 0 for one it does not know. What params points to depends
// on the message: the argument tables, a place for the function table, a mode, or the state
// functions.
SInt16 FactorMain(SInt32 msg, SInt16, void* params, SInt32 id) {
  using namespace factor;
  switch (msg) {
    case kQORXInit:
      InitAllTables(params);
      // The strings are loaded before the storage is made and freed after it is destroyed, so
      // message texts are there throughout the storage's life.
      LoadFactorStrings();
      CreateStorage();
      return 1;
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = FactorFuncs;
      return 1;
    case kQORXDeinit:
      DestroyStorage();
      FreeFactorStrings();
      return 1;
    case kBuilderInit:
      InstallFactorEngine(id);
      return 1;
    case kBuilderPrepare:
      // Without params the mode is 0.
      Prepare(params ? *static_cast<SInt16*>(params) : SInt16{0});
      return 1;
    case kBuilderEndSet:
      EndBuildSet();
      return 1;
    case kBuilderReset:
      Reset();
      return 1;
    case 'fLSF':
      // A table switches external mode on and null switches it off. On null the old
      // factorStateFuncs pointer stays in place, so externedMode is the flag to test.
      if (params) {
        factorStateFuncs = static_cast<StateFuncTable*>(params);
        externedMode = 1;
      } else {
        externedMode = 0;
      }
      return 1;
    default:
      return 0;
  }
}
