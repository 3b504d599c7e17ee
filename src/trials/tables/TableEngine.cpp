// The factor-table engine's operations.
//
// Minimal still: the walks over the factors and a factor's value answer as
// for records without factors (see TableEngine.h).
#include "trials/tables/TableEngine.h"

#include "trials/factor/FactorState.h"
#include "trials/tables/TableAccess.h"
#include "trials/tables/TableLookups.h"
#include "trials/tables/TableReader.h"

namespace factor {

namespace {
Table* Tables(void* recs) { return static_cast<Table*>(recs); }
}  // namespace

void* SetUpFactor2s(EntryRef* entry, SInt16* count, VersionMarker** vm) {
  SInt16 n = 0;
  Table* recs = ReadTableStructure(entry, &n, 0, vm);
  if (count) *count = n;
  return recs;
}

void FreeFactor2Info(void* recs, SInt16 count) {
  if (recs) FreeTables(Tables(recs), count);
}

void* LookForFactor2Reference(void* recs, SInt16 count, const char* name, EntryRef* entry, SInt16* pos) {
  if (pos) *pos = 0;
  Table* rec = FindFactorInTable(Tables(recs), count, name, entry);
  if (!rec) return nullptr;
  rec->miscFlags = 1;
  if (rec->when == at_EVERY_USE || rec->when == at_EVERY_USE_THEN_RESET) {
    AccessTable(rec, rec->when);
    cellsChanged = 1;
  }
  return rec;
}

void NewFactor2Crossings(void* recs, SInt16 count, SInt16 forced) {
  for (SInt16 i = 0; recs && i < count; ++i) AccessTable(&Tables(recs)[i], forced ? at_TRIAL_USED : at_TRIAL, forced);
}

EntryRef* SearchTable2ForAttrib(void* recs, SInt16 count, EntryRef* entry, const char* name) {
  if (externedMode) {
    if (!factorStateFuncs || !factorStateFuncs->TableFunc) return nullptr;
    return factorStateFuncs->TableFunc(entry, name);
  }
  return MostSpecificTableAttrib(Tables(recs), count, entry, name);
}

void AddFactor2NamesToString(void*, SInt16, infstr, const char*, SInt16*) {}
SInt16* MakeLevelsSame2(void*, SInt16, SInt16* levels) { return levels; }
SInt16* CheckLevelsSame2(void*, SInt16, SInt16* levels) { return levels; }
SInt16* SetUsedListUsed2(void*, SInt16, SInt16* levels) { return levels; }
void GetCurrentFactor2Levels(void*, SInt16) {}
void ZeroFactorsUsedFlag2(void*, SInt16) {}
void RememberAllUsedListForms2(void*, SInt16) {}
void DoResetUseResetForms2(void*, SInt16) {}
SInt16 ComputeFactor2FactorizationCount(void*, SInt16) { return 0; }
SInt16 GetMaxRemainTrialCount(void*, SInt16, SInt16) { return 0; }
SInt16 ReadCurrentFactor2Value(void*, SInt16, const char*, TokenValue**, SInt16* count, EntryRef*, EntryRef*) {
  if (count) *count = 0;
  return 0;
}

}  // namespace factor
