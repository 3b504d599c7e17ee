// The factor-table engine's operations.
//
// Minimal form until the factor-table work: set-up yields no tables, so the
// builder never hands these a record; each answers as for none.
#include "trials/tables/TableEngine.h"

namespace factor {

void* SetUpFactor2s(EntryRef*, SInt16* count, VersionMarker**) {
  if (count) *count = 0;
  return nullptr;
}
void FreeFactor2Info(void*, SInt16) {}
void* LookForFactor2Reference(void*, SInt16, const char*, EntryRef*, SInt16*) { return nullptr; }
void AddFactor2NamesToString(void*, SInt16, infstr, const char*, SInt16*) {}
SInt16* MakeLevelsSame2(void*, SInt16, SInt16* levels) { return levels; }
SInt16* CheckLevelsSame2(void*, SInt16, SInt16* levels) { return levels; }
SInt16* SetUsedListUsed2(void*, SInt16, SInt16* levels) { return levels; }
void NewFactor2Crossings(void*, SInt16, SInt16) {}
void GetCurrentFactor2Levels(void*, SInt16) {}
void ZeroFactorsUsedFlag2(void*, SInt16) {}
void RememberAllUsedListForms2(void*, SInt16) {}
void DoResetUseResetForms2(void*, SInt16) {}
SInt16 ComputeFactor2FactorizationCount(void*, SInt16) { return 0; }
EntryRef* SearchTable2ForAttrib(void*, SInt16, EntryRef*, const char*) { return nullptr; }
SInt16 GetMaxRemainTrialCount(void*, SInt16, SInt16) { return 0; }
SInt16 ReadCurrentFactor2Value(void*, SInt16, const char*, TokenValue**, SInt16* count, EntryRef*, EntryRef*) {
  if (count) *count = 0;
  return 0;
}

}  // namespace factor
