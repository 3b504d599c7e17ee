// The factor engine interface: the fourteen operations through which the
// builder works on factor records, set at 'BINT' to the old engine ('FACT')
// or the table engine ('BBQ ', 'FAC2'), and the few engine calls the
// builder chooses by `newFactorStyle` itself.
//
// Level values (`MakeLevelsSame` and its two companions) are 16-bit, one
// per factor, 0 (old engine, whose levels count from 1) or -1 (table
// engine, whose cells count from 0) for an unused factor, so a used factor
// at a level above 127 still compares right.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

namespace factor {

using FreeFactorInfoProc = void (*)(void* recs, SInt16 count);
// The record holding the factor (by entry when given, else by name), its
// position in `*pos`; none when no record holds it.
using LookForFactorReferenceProc = void* (*)(void* recs, SInt16 count, const char* name, EntryRef* entry,
                                             SInt16* pos);
using AddFactorNamesToStringProc = void (*)(void* recs, SInt16 count, infstr text, const char* spacer,
                                            SInt16* first);
using LevelsProc = SInt16* (*)(void* recs, SInt16 count, SInt16* levels);
using NewFactorCrossingsProc = void (*)(void* recs, SInt16 count, SInt16 forced);
using RecordsProc = void (*)(void* recs, SInt16 count);
using FactorCountProc = SInt16 (*)(void* recs, SInt16 count);
using LocateAttribInFactorTableProc = EntryRef* (*)(EntryRef* entry, const char* name);
using SearchTableForAttribProc = EntryRef* (*)(void* recs, SInt16 count, EntryRef* entry, const char* name);

extern FreeFactorInfoProc FreeFactorInfo;
extern LookForFactorReferenceProc LookForFactorReference;
extern AddFactorNamesToStringProc AddFactorNamesToString;
extern LevelsProc MakeLevelsSame;
extern LevelsProc CheckLevelsSame;  // none when a used factor's level differs
extern LevelsProc SetUsedListUsed;
extern NewFactorCrossingsProc NewFactorCrossings;
extern RecordsProc GetCurrentFactorLevels;
extern RecordsProc ZeroFactorsUsedFlag;
extern RecordsProc RememberAllUsedListForms;
extern RecordsProc DoResetUseResetForms;
extern FactorCountProc ComputeFactorizationFactorCount;
extern LocateAttribInFactorTableProc LocateAttribInFactorTable;
extern SearchTableForAttribProc SearchTableForAttrib;  // table engine only

// 'BINT': 'FACT' installs the old engine, any other ID the table engine.
void InstallFactorEngine(SInt32 id);

// The factors of one script entry ("Factors" for the old engine, the
// tables for the other), as the engine in use sets them up.
void* SetUpEntryFactors(EntryRef* entry, SInt16* count, VersionMarker** vm);

}  // namespace factor
