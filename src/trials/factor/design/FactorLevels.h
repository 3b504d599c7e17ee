// The levels of factors that shape the trial being built, and the walks
// over them: finding the factor a script names, the factor-table cell that
// overrides an attribute, advancing the crossings, one engine operation
// over every level, the list forms a trial used, and the nested factors
// the old engine records inside factor levels.
//
// The levels, in the order "every level" means: each nested-factor record,
// the current condition's factors then its table, the current block and
// each enclosing block outward, each `preCountFactors` record (experiment
// first).
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"
#include "trials/factor/engine/FactorEngine.h"

namespace factor {

// The engine record holding the factor named by `entry` (when given) or
// `name`, its position in `*pos`; FACT4 and none when no level holds it.
void* GetFactorReference(EntryRef* entry, const char* name, const char* attribute, SInt16* pos, EntryRef* source);
// The table engine's `LocateAttribInFactorTable`: the first level whose
// tables give the attribute.
EntryRef* GenericLocateAttribInFactorTable(EntryRef* entry, const char* name);

// Advances every level but the nested factors (a preview imposing factor
// levels sets them instead).
void DoAllCrossings();
void GenericAllFactorizations(RecordsProc operation);
void ZeroFactorsUsed();
// The number of factors over every level, and one level-value operation
// over every level in order (none as soon as it answers none).
SInt32 AllLevelsFactorCount();
SInt16* AllLevelValues(LevelsProc operation, SInt16* levels);
void RememberUsedListForms();
// The list forms the trial used advance once each; the list is emptied.
void AccessUsedListForms();
void ResetUseResetForms();

// Services to the old engine; a nested factor is named by its levels
// attribute and level position. Each does nothing for a level without one.
SInt16 SetUpNestedFactors(EntryRef* owner, SInt16 pos);
void PopNestedFactorStack();
void SetNestedFactorLevels(EntryRef* owner, SInt16 pos);
void CheckNestedCrossings(EntryRef* owner, SInt16 pos);
void AddNestedFactorNames(EntryRef* owner, SInt16 pos, const char* spacer);
void FreeEmbeddedFactors();
// 0 when the two `LevelRec`s name the same level.
SInt16 SameNestedFactor(const void* a, const void* b);
// Records the nested sets of one level (a share of `owner` taken).
void AddNestedFactors(EntryRef* owner, SInt16 pos, void* fact, SInt16 fCount);

}  // namespace factor
