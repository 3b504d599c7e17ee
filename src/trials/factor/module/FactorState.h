// The Factor builder's records and its one set of state. The three
// registrations ("Factor", "Barbecue", "Factor2") are one module and share
// everything here; the ID it was bound under only picks the factor engine.
//
// Engine records (the old engine's `Factorization`, the table engine's
// `Table`) travel through the builder as untyped runs with their count:
// only the engine that made them looks inside.
#pragma once

#include <vector>

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

namespace factor {

// Where a condition is read, so that the old engine can share a factor
// set between readings of the same condition within one scope.
struct Scope {
  EntryRef* group;  // the count entry
  EntryRef* block;  // the block being read
  EntryRef* templ;  // the condition being read
};

// One condition (trial template) of a block.
struct ConditionRec {
  EntryRef* entry;  // the template, or the block entry itself; one share held
  void* fact;       // its factors
  SInt16 fCount;
  void* table;      // its factor table (old engine only)
  SInt16 tCount;
  SInt16 usedOnce;  // times the condition was chosen
};

// One block of the design tree.
struct BlockDef {
  EntryRef* entry;  // the block entry (the count entry outside block mode); one share held
  char name[256];
  void* fact;  // the block's own factors
  SInt16 fCount;
  EntryRef* conditionList;  // the "Templates" attribute, or none; one share held
  ConditionRec* conditions;
  SInt16 cCount;
  ZYMList optimizeRecs;  // reuse records of the block's events, made on first use
  SInt16 useMult;        // the count is scaled by the enclosing multiplier
  SInt32 duration;       // a timed block's length in ticks; -1 for a counted one
  SInt32 startBlockTime;
  SInt16 continueBlock;  // a timed block still has time
  SInt16 trialCount;
  SInt16 blockMult;  // the multiplier applied to the nested blocks
  SInt16 byTable;    // counted by its factor tables (table engine only)
  VersionMarker* countVm;
  SInt16 trialsRunSoFar;
  BlockDef* subBlocks;
  SInt16 subBlockCount;
  SInt16 cont;  // trials left to take from the current nested block
  SInt16 cur;   // index of that nested block
  ZYMList rerunTrials;
  ZYMList rerunEndTrials;
  BlockDef* owner;  // the enclosing block, or none at the top level
};

// The factors of the experiment or of one group level above the blocks.
struct PreCountFactorization {
  EntryRef* entry;  // one share held
  void* fact;
  SInt16 fCount;
};

// The factor sets nested in one level of a factor.
struct LevelRec {
  EntryRef* owner;  // the levels attribute; one share held
  SInt16 pos;       // level position from 0
  void* fact;
  SInt16 fCount;
};

// The callbacks of a preview run of the graphical builder: the levels it
// shows are imposed instead of chosen.
struct StateFuncTable {
  EntryRef* (*GroupFunc)(EntryRef* entry, SInt16* which, VersionMarker** vm);
  EntryRef* (*BlockFunc)(EntryRef* entry, SInt16 which);
  SInt16 (*TrialFunc)(EntryRef* block, EntryRef** entry);
  char groupOn;
  char blockOn;
  char trialOn;
  char factorOn;
  ZYMList tableLabels;
  SInt16 tableOn;
  EntryRef* (*TableFunc)(EntryRef* entry, const char* name);
};

// A pooled list handed to output devices.
struct ListAvailStruct {
  ZYMList list;
  SInt16 used;
};
constexpr SInt16 kPooledLists = 3;

// ---- The state ------------------------------------------------------------------------

extern SInt16 newFactorStyle;  // 1 table engine, 0 old engine
extern SInt16 factExpMode;     // 0 Run, nonzero Practice
extern SInt16 factor_optimize; // 0 none, 1 Standard, 2 Constants
extern SInt16 tablesOnlyForConditionNames;

extern BlockDef* factorBlockStruct;  // the run's structure (same array as blockList), none outside a run
extern BlockDef* blockList;
extern SInt16 blockListCount;
extern SInt16 blockMultiplier;
extern VersionMarker* countVm;
extern EntryRef* factorCountEntry;  // one share held
extern ZYMList preCountFactors;     // PreCountFactorization, outermost first
extern SInt16 blockModeOn;
extern SInt16 globalUseFactorCount;

extern BlockDef* currentDef;
extern ConditionRec* currentCondition;
extern EntryRef* blockRef;
extern EntryRef* conditionRef;
extern ExperimentType* theExp;

extern SInt16 factTrialCount;
extern SInt16 actually_ran;
extern SInt16 finished_ok;
extern SInt16 duration_extras;
extern SInt16 rerun_extras;
extern SInt16 skipped_block_count;
extern SInt16 continueSameBlock;
extern SInt16 whichContinueBlock;
extern SInt16 extraAccessOnOldBlock;
extern ZYMList randomReinsertTrials;  // SInt16 trial numbers
extern ZYMList endReinsertTrials;

extern ZYMList constantList;  // ConstantRecord
extern infstr optimized;      // SInt16 per event position
extern infstr nooptimized;
extern VersionMarker* eventVm;
extern VersionMarker** eventVmPtr;
extern SInt16 factorTagAction;
extern SInt16 cellsChanged;

extern ZYMList memoryList;  // EventAttribMemory
extern ZYMList nestedFactors;  // LevelRec
extern infstr nestedFactorStack;  // SInt16 indexes into nestedFactors
extern ZYMList usedListForms;     // engine record pointers

extern ZYMList factorEventNames;
// The entries of the trial being built, least specific first; an array
// of its own, as pointers need their alignment.
extern std::vector<EntryRef*> entrylist;
extern infstr conditionname;
extern ZYMList tokensForODEV;
extern ZYMList evtInfos;
extern infstr tokenInf;
extern infstr funcIndices;
extern ZYMList tempConditionList;  // ConditionRec

extern ListAvailStruct StimLists[kPooledLists];
extern ListAvailStruct InfoLists[kPooledLists];

extern SInt16 omitKeywordPosition;
extern SInt16 unschedKeywordPosition;
extern ZYMList durationBlocks;  // BlockDef*, made on first use

extern char externedMode;
extern StateFuncTable* factorStateFuncs;
extern char g_ListUsedYes;

// True in a preview run whose table imposes `flag`.
inline bool Imposed(char StateFuncTable::* flag) {
  return externedMode && factorStateFuncs && factorStateFuncs->*flag;
}

}  // namespace factor
