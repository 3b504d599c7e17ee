// The factor engine interface: the fourteen operation slots and the choice
// of engine at 'BINT'.
#include "trials/factor/engine/FactorEngine.h"

#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/engine/OldFactorEngine.h"
#include "trials/factor/module/FactorState.h"
#include "trials/tables/TableEngine.h"

namespace factor {

// Sends the builder's work on factor records through function pointers, so a caller passes a
// `void*` run without knowing its layout. The pointers start on the old engine;
// `InstallFactorEngine` switches them together with `newFactorStyle`, and `SetUpEntryFactors`
// reads that flag to build records of the matching kind. Records must go back through the slots of
// the engine that built them, since the old operations cast the pointer to `Factorization`
// unchecked.
FreeFactorInfoProc FreeFactorInfo = OldFreeFactorInfo;
LookForFactorReferenceProc LookForFactorReference = OldLookForFactorReference;
AddFactorNamesToStringProc AddFactorNamesToString = OldAddFactorNamesToString;
LevelsProc MakeLevelsSame = OldMakeLevelsSame;
LevelsProc CheckLevelsSame = OldCheckLevelsSame;
LevelsProc SetUsedListUsed = OldSetUsedListUsed;
NewFactorCrossingsProc NewFactorCrossings = OldNewFactorCrossings;
RecordsProc GetCurrentFactorLevels = OldGetCurrentFactorLevels;
RecordsProc ZeroFactorsUsedFlag = OldZeroFactorsUsedFlag;
RecordsProc RememberAllUsedListForms = OldRememberAllUsedListForms;
RecordsProc DoResetUseResetForms = OldDoResetUseResetForms;
FactorCountProc ComputeFactorizationFactorCount = OldComputeFactorizationFactorCount;
LocateAttribInFactorTableProc LocateAttribInFactorTable = OldLocateAttribInFactorTable;
// Null under the old engine, so test it before calling.
SearchTableForAttribProc SearchTableForAttrib = nullptr;

// Both branches assign every slot, so a repeated call leaves no pointer from the engine before.
// Records already built are not converted.
void InstallFactorEngine(SInt32 id) {
  if (id == 'FACT') {
    newFactorStyle = 0;
    FreeFactorInfo = OldFreeFactorInfo;
    LookForFactorReference = OldLookForFactorReference;
    AddFactorNamesToString = OldAddFactorNamesToString;
    MakeLevelsSame = OldMakeLevelsSame;
    CheckLevelsSame = OldCheckLevelsSame;
    SetUsedListUsed = OldSetUsedListUsed;
    NewFactorCrossings = OldNewFactorCrossings;
    GetCurrentFactorLevels = OldGetCurrentFactorLevels;
    ZeroFactorsUsedFlag = OldZeroFactorsUsedFlag;
    RememberAllUsedListForms = OldRememberAllUsedListForms;
    DoResetUseResetForms = OldDoResetUseResetForms;
    ComputeFactorizationFactorCount = OldComputeFactorizationFactorCount;
    LocateAttribInFactorTable = OldLocateAttribInFactorTable;
    SearchTableForAttrib = nullptr;
    return;
  }
  newFactorStyle = 1;
  FreeFactorInfo = FreeFactor2Info;
  LookForFactorReference = LookForFactor2Reference;
  AddFactorNamesToString = AddFactor2NamesToString;
  MakeLevelsSame = MakeLevelsSame2;
  CheckLevelsSame = CheckLevelsSame2;
  SetUsedListUsed = SetUsedListUsed2;
  NewFactorCrossings = NewFactor2Crossings;
  GetCurrentFactorLevels = GetCurrentFactor2Levels;
  ZeroFactorsUsedFlag = ZeroFactorsUsedFlag2;
  RememberAllUsedListForms = RememberAllUsedListForms2;
  DoResetUseResetForms = DoResetUseResetForms2;
  ComputeFactorizationFactorCount = ComputeFactor2FactorizationCount;
  LocateAttribInFactorTable = GenericLocateAttribInFactorTable;
  SearchTableForAttrib = SearchTable2ForAttrib;
}

// `*count` is zeroed first, so a null entry gives a null run of length 0, which loops over the
// records pass over.
void* SetUpEntryFactors(EntryRef* entry, SInt16* count, VersionMarker** vm) {
  *count = 0;
  if (!entry) return nullptr;
  if (newFactorStyle) return SetUpFactor2s(entry, count, vm);
  // The nulls choose the defaults: the attribute "Factors", the indexed crossing maker, the
  // embedded-factor check and no scope. `vm` serves the table engine only.
  return OldSetUpFactors(entry, count, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace factor
