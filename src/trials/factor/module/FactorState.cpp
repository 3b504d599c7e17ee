// The Factor builder's state: one set for the whole program.
#include "trials/factor/module/FactorState.h"

namespace factor {

// Defines the variables through which the builder's functions share a run, with the values they
// hold before any run begins. Null pointers and zero flags are meaningful here: the script
// functions test them to tell a run, a preview and neither apart.
SInt16 newFactorStyle = 0;
SInt16 factExpMode = 0;
SInt16 factor_optimize = 0;
SInt16 tablesOnlyForConditionNames = 0;

// Non-null means a run is under way; `FactorFunctions.cpp` tests nothing else for it.
BlockDef* factorBlockStruct = nullptr;
BlockDef* blockList = nullptr;
SInt16 blockListCount = 0;
SInt16 blockMultiplier = 1;
VersionMarker* countVm = nullptr;
EntryRef* factorCountEntry = nullptr;
ZYMList preCountFactors = nullptr;
SInt16 blockModeOn = 0;
SInt16 globalUseFactorCount = 0;

BlockDef* currentDef = nullptr;
ConditionRec* currentCondition = nullptr;
EntryRef* blockRef = nullptr;
EntryRef* conditionRef = nullptr;
ExperimentType* theExp = nullptr;

SInt16 factTrialCount = 0;
SInt16 actually_ran = 0;
SInt16 finished_ok = 0;
SInt16 duration_extras = 0;
SInt16 rerun_extras = 0;
// QuitBlock moves trials from `continueSameBlock` to this count, so the two change by equal and
// opposite amounts.
SInt16 skipped_block_count = 0;
SInt16 continueSameBlock = 0;
SInt16 whichContinueBlock = 0;
SInt16 extraAccessOnOldBlock = 0;
ZYMList randomReinsertTrials = nullptr;
ZYMList endReinsertTrials = nullptr;

ZYMList constantList = nullptr;
infstr optimized = nullptr;
infstr nooptimized = nullptr;
VersionMarker* eventVm = nullptr;
VersionMarker** eventVmPtr = nullptr;
SInt16 factorTagAction = 0;
SInt16 cellsChanged = 0;

// While this is null, SetTag stores nothing and returns 0.
ZYMList memoryList = nullptr;
ZYMList nestedFactors = nullptr;
infstr nestedFactorStack = nullptr;
ZYMList usedListForms = nullptr;

ZYMList factorEventNames = nullptr;
std::vector<EntryRef*> entrylist;
infstr conditionname = nullptr;
ZYMList tokensForODEV = nullptr;
ZYMList evtInfos = nullptr;
infstr tokenInf = nullptr;
infstr funcIndices = nullptr;
ZYMList tempConditionList = nullptr;

ListAvailStruct StimLists[kPooledLists] = {};
ListAvailStruct InfoLists[kPooledLists] = {};

SInt16 omitKeywordPosition = -1;
SInt16 unschedKeywordPosition = -1;
ZYMList durationBlocks = nullptr;

// Lets the attribute functions answer from `factorStateFuncs` without a run.
char externedMode = 0;
StateFuncTable* factorStateFuncs = nullptr;
char g_ListUsedYes = 0;

}  // namespace factor
