// The factor-table engine's operations as the Factor builder calls them
// (bound at 'BINT' under 'BBQ ' and 'FAC2'), with the few the builder calls
// directly: set-up, the remaining-trial count and a factor's value.
//
// Level values (`MakeLevelsSame2` and its companions) are one 16-bit value
// per factor of the factor walk: the factor's cell when it was used, else
// `kUnusedLevel`, so a used factor at any level is compared.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

namespace factor {

constexpr SInt16 kUnusedLevel = -1;

void* SetUpFactor2s(EntryRef* entry, SInt16* count, VersionMarker** vm);
void FreeFactor2Info(void* recs, SInt16 count);
void* LookForFactor2Reference(void* recs, SInt16 count, const char* name, EntryRef* entry, SInt16* pos);
void AddFactor2NamesToString(void* recs, SInt16 count, infstr text, const char* spacer, SInt16* first);
SInt16* MakeLevelsSame2(void* recs, SInt16 count, SInt16* levels);
SInt16* CheckLevelsSame2(void* recs, SInt16 count, SInt16* levels);
SInt16* SetUsedListUsed2(void* recs, SInt16 count, SInt16* levels);
void NewFactor2Crossings(void* recs, SInt16 count, SInt16 forced);
void GetCurrentFactor2Levels(void* recs, SInt16 count);
void ZeroFactorsUsedFlag2(void* recs, SInt16 count);
void RememberAllUsedListForms2(void* recs, SInt16 count);
void DoResetUseResetForms2(void* recs, SInt16 count);
SInt16 ComputeFactor2FactorizationCount(void* recs, SInt16 count);
EntryRef* SearchTable2ForAttrib(void* recs, SInt16 count, EntryRef* entry, const char* name);

// The largest number of trials still to run over the records (multiplier
// times each record's trial count, less the trials used), at least 0.
SInt16 GetMaxRemainTrialCount(void* recs, SInt16 count, SInt16 multiplier);
// The value of attribute `name` at the factor's current cell (while trials
// are built) or at the current level of the preview's `factorEntry`; 1
// when values were obtained. A missing part is reported through
// `FactorError`, which cancels the build.
SInt16 ReadCurrentFactor2Value(void* rec, SInt16 position, const char* name, TokenValue** values, SInt16* count,
                               EntryRef* source, EntryRef* factorEntry);

}  // namespace factor
