// The old factor engine, used when the builder is bound as 'FACT': factor
// sets read from the "Factors" attribute of the experiment, groups, blocks
// and conditions, and the factor tables of a condition's "FactorTable"
// with their cells in "CrossingValues". Each set of factors is one
// `Factorization` owning a crossing of the script engine.
//
// Files: OldFactorSetUp.cpp (reading the sets, Latin partitions, shared
// sets, nested sets, the table crossing), OldFactorOperations.cpp (the
// engine operations), OldFactorCells.cpp (the cell lookup),
// OldFactorValue.cpp (a factor's value for the script function Factor).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/lists/Crossings.h"
#include "script/model/TokenValue.h"
#include "trials/factor/module/FactorState.h"

namespace factor {

// Set types.
enum : SInt16 {
  STD_ACCESS = 0,        // a new cell each time the builder advances
  FIX_ACCESS = 1,        // between subjects: one fixed cell
  LAT_SQUARES = 2,       // Latin square: advanced, walking its diagonal
  NO_ACCESS = 3,         // static: the first cell
  LIST_ACCESS = 5,       // a cell chosen at set-up, advanced for the trials that used it
  USE_ACCESS = 6,        // advanced on every lookup of one of its factors
  USE_RESET_ACCESS = 7,  // the same, and reset at the end of a trial
};

constexpr SInt16 kSetNameSize = 50;
constexpr SInt16 kSetNameChars = 48;  // of a "SetNames" token, before the "_"

// One crossed factor set.
struct Factorization {
  SInt16 free_stuff;        // owns its crossing and arrays (0: copied from a shared set)
  CrossType* factors;       // none when no crossing was made
  EntryRef** factEntries;   // the crossing's levels attributes, crossing order
  ZYMList factorNames;      // crossing order
  SInt16* currentLevels;    // from 1
  char* factorsUsed;
  char* factorLists;
  char setName[kSetNameSize];  // ends in "_"
  SInt16 access;
  SInt16 factCount;
  SInt16* map;  // Latin map: table order -> crossing order; none without partitions
};

// A table set shared between readings of one condition.
struct ScopedSet {
  Scope scope;
  Factorization factorize;
};

// Makes a crossing of `size` factors of `attribute` from `start`.
using CrossingMaker = void* (*)(EntryRef* attribute, EntryRef*** refs, SInt16* count, const char* name,
                                SInt16 start, SInt16 size);
using NestedCheck = void (*)(Factorization* recs, SInt16 count);

extern ZYMList tempFactorList;  // Factorization, while one set-up collects
extern ZYMList scopeds;         // ScopedSet, for one pass over the blocks

void InitializeOldFactorStuff();
void DeinitializeOldFactorStuff();

// The sets of `entry`'s attribute `name` (default "Factors"), crossed by
// `maker` (default `IndexedCreateCrossing`), nested sets recorded by
// `nested` (default `CheckEmbeddedFactors`); none when there are none.
// The array lives in the compiled experiment's zone.
Factorization* OldSetUpFactors(EntryRef* entry, SInt16* count, const char* name, CrossingMaker maker,
                               NestedCheck nested, Scope* scope);
void* IndexedCreateTableCrossing(EntryRef* attribute, EntryRef*** refs, SInt16* count, const char* name,
                                 SInt16 start, SInt16 size);
SInt16* SetUpLatinSets(CrossType* crossing, EntryRef** refs, SInt16 count, EntryRef* attribute,
                       const char* setName);
SInt16 LoadScopeFactorSet(ScopedSet* set, const char* scopeText);
SInt16 SameBlockScope(const void* a, const void* b);
SInt16 SameGroupScope(const void* a, const void* b);
SInt16 SameExpScope(const void* a, const void* b);
void CheckEmbeddedFactors(Factorization* recs, SInt16 count);
void CheckTableEmbedded(Factorization* recs, SInt16 count);

// Frees what one record owns (nothing for a copy of a shared set) and
// forgets the shared sets that copy it.
void OldFreeRecordContents(Factorization* rec);

// The engine operations (records as `Factorization` runs).
void OldFreeFactorInfo(void* recs, SInt16 count);
void* OldLookForFactorReference(void* recs, SInt16 count, const char* name, EntryRef* entry, SInt16* pos);
void OldAddFactorNamesToString(void* recs, SInt16 count, infstr text, const char* spacer, SInt16* first);
SInt16* OldCheckLevelsSame(void* recs, SInt16 count, SInt16* levels);
SInt16* OldSetUsedListUsed(void* recs, SInt16 count, SInt16* levels);
SInt16* OldMakeLevelsSame(void* recs, SInt16 count, SInt16* levels);
void OldNewFactorCrossings(void* recs, SInt16 count, SInt16 forced);
void OldGetCurrentFactorLevels(void* recs, SInt16 count);
void OldZeroFactorsUsedFlag(void* recs, SInt16 count);
void OldRememberAllUsedListForms(void* recs, SInt16 count);
void OldDoResetUseResetForms(void* recs, SInt16 count);
SInt16 OldComputeFactorizationFactorCount(void* recs, SInt16 count);
EntryRef* OldLocateAttribInFactorTable(EntryRef* entry, const char* name);

// The specificity of the cell name at `cursor` for `rec` from factor `j`;
// `*match` cleared when it does not fit.
SInt16 MatchesFactorSet(const char* cursor, Factorization* rec, SInt16 j, SInt16* match);

// The values of attribute `name` at the current level of factor
// `position` of `rec` (during a build) or of `factorEntry` (outside one);
// 1 when values were obtained.
SInt16 OldReadCurrentFactorValue(Factorization* rec, SInt16 position, const char* name, TokenValue** values,
                                 SInt16* count, EntryRef* source, EntryRef* factorEntry);

}  // namespace factor
