// The trials-builder manager: the one door to the trials builder of the
// current experiment. It loads the builder the experiment's "Format"
// attribute names (default "Factor"), binds fifteen of its procedures,
// counts its holders (the run window, a running experiment, console calls)
// and releases it with the last one; it has the builder compile trials,
// answers the run window's console questions through it, and forwards the
// devices' reads of stimulus values and attributes to it.
//
// Value lists and attribute-source lists are the builder's own: everyone
// else only hands them back through the slots.
//
// Files: BuilderManager.cpp (loading, binding, releasing, console calls),
// BuilderBuild.cpp (building trials), BuilderForwarding.cpp (the devices'
// interface and the slots' stand-ins while no builder is bound).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/TimeBar.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

// ---- Manager state ----------------------------------------------------------------

// Room of `rememberFormatName`, terminator included; `GetDescStrings`
// writes at most this much into its format buffer.
constexpr SInt16 kFormatNameSize = 20;

extern SInt32 interId;     // ID of the bound builder; 0 when none
extern SInt16 IMSBInited;  // holders of the bound builder
extern char rememberFormatName[kFormatNameSize];  // the builder name last used
extern SInt16 countDownToPurge;  // compiles left before references are purged
extern SInt16 numberOfCompiles;  // trials compiled since the shell last cleared it

// The codes of the fifteen slots, four characters each, in slot order.
constexpr char kBuilderSlotCodes[] = "BB1TBCNTBVALBATRBLSTBREFBR2SBDENBDWVBDWSBDWRBAVLBASRBS4DBETL";
constexpr SInt16 kBuilderSlotCount = 15;
static_assert(sizeof kBuilderSlotCodes == 4 * kBuilderSlotCount + 1);

// Builder messages.
enum : SInt32 {
  kBuilderInit = 'BINT',
  kBuilderPrepare = 'BPRE',
  kBuilderStartSet = 'BSTA',
  kBuilderEndSet = 'BEND',
  kBuilderReset = 'BRES',
  kBuilderDeinit = 'BDIN',
  kBuilderDescribe = 'BDEF',
  kBuilderScriptCountRun = 'BSCR',
  kBuilderScriptCountPractice = 'BSCP',
  kBuilderSetCountRun = 'BCSR',
  kBuilderSetCountPractice = 'BCSP',
  kBuilderCheckRefs = 'BCRF',
  kBuilderCheckData = 'BCHK',
};

// ---- The fifteen slots --------------------------------------------------------------

// A builder defines each procedure of its table for these codes with
// exactly this type; the manager and the devices call them directly.
using BuildOneTrialProc = SInt16 (*)(TrialType* trial, ExperimentType* exp);                    // 'BB1T'
using CountTrialsProc = SInt16 (*)(SInt16* requested, SInt16 mode, VersionMarker** vm);       // 'BCNT'
using GetEventValueProc = char* (*)(ZYMList values, SInt16 which);                             // 'BVAL'
using GetEventAttribProc = SInt16 (*)(ZYMList sources, SInt16 which, char* lookFor, char* buffer);  // 'BATR'
using GetEventAttribListProc = SInt16 (*)(ZYMList sources, SInt16 which, char* lookFor, ZYMList* resToks,
                                          ZYMList* resInfo);                                     // 'BLST'
using GetAttribRefListProc = SInt16 (*)(ZYMList sources, SInt16 which, char* lookFor, TokenValue** refList);  // 'BREF'
using ReferenceToSourceProc = SInt16 (*)(TokenValue* toks, SInt16 which, ZYMList* out);        // 'BR2S'
using GetClosestEntryNameProc = void (*)(ZYMList sources, SInt16 which, char* buffer);         // 'BDEN'
using DoneWithValuesProc = void (*)(ZYMList list);                                             // 'BDWV'
using DoneWithInfoListProc = void (*)(ZYMList list);                                           // 'BDWS'
using DoneWithRefListProc = void (*)(TokenValue* toks);                                        // 'BDWR'
using AppendValueListProc = Ptr (*)(ZYMList orig, SInt16 which, ZYMList newList);              // 'BAVL'
using AppendInfoListProc = Ptr (*)(ZYMList orig, SInt16 which, ZYMList newList);               // 'BASR'
using GetSourceForDefaultsProc = Ptr (*)();                                                    // 'BS4D'
using MatchEventListProc = SInt16 (*)(char* name);                                             // 'BETL'

// While no builder is bound each slot holds a stand-in that answers
// nothing (null, 0, -1 for `MatchEventList`), so no caller reaches a
// builder that was released.
extern BuildOneTrialProc ActualBuildOneTrial;
extern CountTrialsProc CountTrials;
extern GetEventValueProc GetEventValue;
extern GetEventAttribProc GetEventAttrib;
extern GetEventAttribListProc GetEventAttribList;
extern GetAttribRefListProc GetAttribRefList;
extern ReferenceToSourceProc ReferenceToSource;
extern GetClosestEntryNameProc GetClosestEntryName;
extern DoneWithValuesProc DoneWithValues;
extern DoneWithInfoListProc DoneWithInfoList;
extern DoneWithRefListProc DoneWithRefList;
extern AppendValueListProc AppendValueList;
extern AppendInfoListProc AppendInfoList;
extern GetSourceForDefaultsProc GetSourceForDefaults;
extern MatchEventListProc MatchEventList;

// Puts the stand-ins back into all fifteen slots.
void UnbindBuilderSlots();

// ---- Loading and releasing ----------------------------------------------------------

// Loads or re-uses the builder of the current experiment and counts one
// more holder; with `prepare` it sends 'BPRE' with `mode` (0 run, nonzero
// practice). 1 on success, 0 on failure.
SInt16 InitIMSBuilder(SInt16 prepare, SInt16 mode);
// Gives one holder back; with `did_prepare` it sends 'BRES'; the last one
// sends 'BDIN' and releases the builder. 1 on success, 0 on failure.
SInt16 DeinitIMSBuilder(SInt16 did_prepare);
// Sends 'BINT' to `interId` and binds the fifteen slots; on failure
// forgets the builder and answers 0.
SInt16 DoIMSBInitStuff();

// ---- Building -------------------------------------------------------------------------

// Builds `count` trials numbered start + 1 .. start + count onto `ims` (a
// new list when null) under a progress display (the caller's `tb_in` when
// given) and answers the list; null when building stopped, with the trial
// that failed removed and a list made here destroyed. With `initialize`
// each new trial is prepared at once. `extraString` is not used.
ZYMList BuildTrials(SInt16 count, SInt16 start, SInt16 initialize, ZYMList ims, TimeBarRec* tb_in, char* extraString);
// Compiles one trial through the builder, timed under 'COMP', purging
// unheld entry references on every sixth compile; the builder's result.
SInt16 BuildOneTrial(TrialType* trial, ExperimentType* exp, SInt16 alertMinorMemory);
// Bracket a set of builds ('BSTA', 'BEND'); a bound builder is required.
void StartIMSBBuildSet();
void EndIMSBBuildSet();
// Copies `Rec` and `FirstEvent` of the latest trial of `IMS` numbered
// `toWhich` into `trial`; 0, leaving it alone, when there is none.
SInt16 SetTrialEqual(TrialType* trial, SInt16 toWhich);

// ---- The run window's console calls --------------------------------------------------

// The bracket around each console call: loads a builder when none is
// bound (`*was` says whether one was) and succeeds only with a current
// experiment. A failed bracket has nothing left to close.
SInt16 SetUpForCall(SInt16* was);
void DoneWithCall(SInt16 was);

// The builder's name into `format` (at least kFormatNameSize bytes), and
// the console's description texts into `info` and `count`.
void GetDescStrings(char* format, char* info, char* count, VersionMarker** vm);
// The script's trial count for runs (`mode` 0) or practice runs.
void SetScriptCount(SInt16 mode, SInt16 value);
void GetScriptCount(SInt16 mode, SInt16* value, VersionMarker** vm);
// 0 when the script entries the builder holds are no longer valid (or the
// bracket failed); 1 when valid or the builder does not check.
SInt16 CheckScriptReferences();
// Appends the builder's check data; a bound builder is required.
void WriteIMSBCheckData(infstr inf);

// The current experiment's entry, or null without a message.
EntryRef* ExperimentEntry();

// ---- The devices' interface -----------------------------------------------------------

// Each is one call through the slot of the same purpose.
char* get_stim_value(Ptr values, SInt16 which);
SInt16 get_attribs(Ptr attribs_source, SInt16 which, char* lookFor, char* buffer);
SInt16 get_attribs_and_info(Ptr attribs_source, SInt16 which, char* lookFor, Ptr* resToks, Ptr* resInfo);
void done_with_stim_values(Ptr values);
Ptr append_value_to_list(Ptr orig_values, SInt16 which, Ptr new_value_list);
void done_with_source_list(Ptr sources);
Ptr append_source_to_list(Ptr orig_sources, SInt16 which, Ptr new_source_list);
void get_attribs_source_name(Ptr attribs_source, SInt16 which, char* buffer);
