// Bringing the experiment and its trials up and down, batches of trials,
// rests and the experiment's resource files.
#include "runtime/experiment/RunTrials.h"

#include <cstdio>
#include <string>

#include "foundations/environment/LogFile.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/files/FileRec.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/TimeBar.h"
#include "foundations/system/TimingRecords.h"
#include "platform/events/Events.h"
#include "platform/files/FileSpec.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "platform/sound/channels/SystemSounds.h"
#include "platform/system/RunPriority.h"
#include "platform/windows/Window.h"
#include "runtime/ShellHooks.h"
#include "runtime/TrialSuspension.h"
#include "runtime/data/DFILs.h"
#include "runtime/data/DataWriteFailure.h"
#include "runtime/data/StoreData.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/Documents.h"
#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunControl.h"
#include "runtime/experiment/RunStimuliHooks.h"
#include "runtime/monitors/MonitorManager.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialLoop.h"
#include "runtime/trials/TrialPreparation.h"
#include "runtime/variables/VarScriptAccess.h"
#include "runtime/variables/VarTable.h"
#include "runtime/variables/VarWriteBack.h"

SInt16 EM_show_instructions = 0;
SInt16 EM_debrief = 0;
ZYMList EM_ResFileList = nullptr;

namespace {

WindowPtr frontBeforeTrials = nullptr;
// The batch's current time, which `run_trial` and the rests move on.
SInt32 currentTime = 0;

void LogTitleLine(short slot, const char* title) {
  if (!LogFP) return;
  std::fprintf(LogFP, ConstantString(EM_IO_MESSAGES, slot, ""), title);
  std::fflush(LogFP);
}

void LogCountLine(short slot, int count) {
  if (!LogFP) return;
  std::fprintf(LogFP, ConstantString(EM_IO_MESSAGES, slot, ""), count);
  std::fflush(LogFP);
}

// `Flags` holds a flag-text index until decoded; bits already decoded
// must not be read as an index.
void DecodeFlags() {
  if (experimentFlagsDecoded) return;
  experimentFlagsDecoded = 1;
  const SInt16 index = Experiment.Flags;
  // Without a flag text the defaults hold, as with an empty one.
  Experiment.Flags = 1;
  if (index < 0 || !Experiment.FlagStrings || index >= Experiment.FlagStrings->count) return;
  const std::string text = static_cast<const char*>(GetFromList(Experiment.FlagStrings, index));
  set_flags(text.c_str(), &Experiment.Flags, EXPERIMENT_FLAGS);
}

void KillBarOnCancel(LogicalAddress bar) { KillTimeBar(static_cast<TimeBarRec*>(bar)); }

SInt16 FlagBits() { return experimentFlagsDecoded ? Experiment.Flags : SInt16{0}; }

// The experiment's resource files open read-only: nothing here writes them.
void OpenResourceFiles() {
  for (SInt16 i = 0; Experiment.ResourceFiles && i < Experiment.ResourceFiles->count; ++i) {
    const char* name = static_cast<const char*>(GetFromList(Experiment.ResourceFiles, i));
    FileRec rec{};
    FSSpec spec{};
    SInt16 ref = -1;
    if (StrToFileRec(&rec, name) == noErr && FileRecToFSSpec(&rec, &spec) == noErr) ref = FSpOpenResFile(&spec, fsRdPerm);
    if (ref > 0) {
      AddToZYMList(EM_ResFileList, &ref, 1);
      continue;
    }
    char text[400];
    std::snprintf(text, sizeof text, ConstantString(EM_IO_MESSAGES, EMIOMUTORF, ""), name);
    MsgPrint(ConstantString(EM_GENERAL_MESSAGES, EMGMW, ""), -2, text, ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
  }
}

// Events 1 to NumEvents - 1 of each trial of the batch.
template <typename F>
void ForEachStimulus(SInt16 start, SInt16 num, F f) {
  for (SInt16 t = start; TrialList && t < start + num && t < TrialList->count; ++t) {
    auto* trial = static_cast<TrialType*>(GetFromList(TrialList, t));
    auto* rec = static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, trial->Rec));
    for (SInt16 e = 1; rec && e < rec->NumEvents; ++e) {
      auto* event = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, static_cast<SInt16>(trial->FirstEvent + e)));
      auto* er = event ? static_cast<EventRec*>(GetFromList(Experiment.EventRecs, event->Rec)) : nullptr;
      if (er) f(event, er);
    }
  }
}

}  // namespace

const char* LogTitle() {
  static std::string title;
  title = Experiment.Title ? Experiment.Title : "";
  if (title.empty()) title = var_script::EntryName(shellHooks.GetCurExpEntry(-1));
  return title.c_str();
}

void Close_EM_ResFiles(LogicalAddress) {
  if (!EM_ResFileList) return;
  for (SInt16 i = 0; i < EM_ResFileList->count; ++i) CloseResFile(*static_cast<SInt16*>(GetFromList(EM_ResFileList, i)));
  KillList(EM_ResFileList);
  EM_ResFileList = nullptr;
}

SInt16 InitExperiment() {
  ClearDataWriteFailure();
  FlushEvents(everyEvent, 0);
  KBHit();
  GetTime(&Experiment.StartDate);
  Experiment.Status = 0;
  InitFunctionTable();
  const short slot = (VelmarEnv.expMode & CHECK_MODE) ? EMIOMECL : (VelmarEnv.expMode & RUN_MODE) ? EMIOMERL : EMIOMEPL;
  LogTitleLine(slot, LogTitle());
  // The data filters read the flag bits as they open (the data file's
  // headings), so they must not find the flag text's index there.
  DecodeFlags();
  OpenDataFilters();

  if (!EM_ResFileList) EM_ResFileList = InitZYMList(sizeof(SInt16), structure, 2);
  PushCancelProc(Close_EM_ResFiles, nullptr);
  OpenResourceFiles();
  const bool documents = !(VelmarEnv.expMode & CHECK_MODE) && !(FlagBits() & kExpFlagNoDocuments);
  EM_show_instructions = documents && Experiment.instruction_file >= 0;
  EM_debrief = documents && Experiment.debrief_file >= 0;
  RunNumTrials = 0;
  Experiment.StartTime = -1;
  PopCancelProc();
  return 1;
}

SInt16 CloseExperiment() {
  GetTime(&Experiment.EndDate);
  CloseDataFilters();
  MonitorManager(nullptr, resetMonitor);
  SInt16 trials = TrialList ? TrialList->count : 0;
  // A trial whose record never reached the data file is not counted, nor
  // is any after it.
  const SInt16 lost = DataWriteFailureTrial();
  if (lost > 0 && lost <= trials) trials = static_cast<SInt16>(lost - 1);
  LogCountLine(EMIOMNTRL, trials);
  Close_EM_ResFiles();
  CloseTrialZone();
  if (EM_debrief) show_document(nullptr, Experiment.debrief_file, 0, 0);
  // Running text of the next opening starts at the top again.
  runStimuliHooks.ResetTextPos();
  ShowMenuBar();
  return 1;
}

SInt16 InitTrials() {
  FlushEvents(everyEvent, 0);
  KBHit();
  if (VelmarEnv.trialMode & MONITOR_EVENTS) {
    // Run-time windows before the devices come up, so the experiment
    // window opens behind them.
    MonitorManager(nullptr, initMonitor);
    select_monitors();
    KeepMonitorsInFront(1);
  }
  DecodeFlags();
  savedMillisecs = 0;
  frontBeforeTrials = FrontWindow();
  if (!(VelmarEnv.expMode & CHECK_MODE) && VelmarEnv.suspendSys == 1) {
    VelmarEnv.suspendSys = 0;
    InitIDEVs();
    if (theTimer.start) theTimer.start();
    InitODEVs();
  }
  if (EM_show_instructions && Experiment.instruction_file >= 0 && !(FlagBits() & kExpFlagNoDocuments)) {
    SuspendTrials();
    EM_show_instructions = 0;
    PushCancelProc([](LogicalAddress) { ResumeODEVs(); }, nullptr);
    show_document(nullptr, Experiment.instruction_file, 1, 0);
    PopCancelProc();
    ResumeTrials();
  }
  return 1;
}

SInt16 CloseTrials() {
  runStimuliHooks.TrialsClosed();
  purge_all_queues();
  CloseODEVs();
  CloseIDEVs();
  if (theTimer.stop) theTimer.stop();
  FlushEvents(everyEvent, 0);
  VelmarEnv.suspendSys = 1;
  MonitorManager(nullptr, updateMonitor);
  if (VelmarEnv.trialMode & MONITOR_EVENTS) KeepMonitorsInFront(0);
  BlockStartTrialNum = BlockNumTrials = 0;
  if (frontBeforeTrials) SelectWindow(frontBeforeTrials);
  frontBeforeTrials = nullptr;
  return 1;
}

bool RestDue(SInt16 i) {
  if (Experiment.RestPeriod == 0 || Experiment.NumRests <= 0) return false;
  if (i % Experiment.NumRests != 0) return false;
  if (!(VelmarEnv.trialMode & IMS_INTERPRETED) && RunNumTrials - i < Experiment.NumRests) return false;
  return !(VelmarEnv.expMode & CHECK_MODE) && i > 1;
}

void check_for_rest(SInt16 i, SInt32* curr_time) {
  if (!RestDue(i)) return;
  SuspendTrials();
  if (FlagBits() & kExpFlagRestBeep) SysBeep(1);
  show_document(ConstantString(EM_GENERAL_MESSAGES, EMGMRM, ""), -1, 0, Experiment.RestPeriod);
  ResumeTrials();
  if (curr_time) *curr_time = static_cast<SInt32>(GetMillisecs());
}

void load_all_stimuli(SInt16 start, SInt16 num, SInt16 timebar) {
  TimeBarRec bar{};
  if (timebar) {
    // The progress dialog comes up over the experiment's screen: the
    // devices step back for it.
    SuspendODEVs();
    SuspendIDEVs();
    OpenTimeBar(&bar, num, ConstantString(EM_IO_MESSAGES, EMIOMLSTM, ""), 0);
    PushCancelProc(KillBarOnCancel, &bar);
  }
  HideMenuBar();
  for (SInt16 t = 0; t < num; ++t) {
    ForEachStimulus(static_cast<SInt16>(start + t), 1, [](Qor_EventType* event, EventRec* rec) {
      LoadODEVitem(event->Stimulus, rec->Type, &event->Duration, event->Status);
    });
    if (timebar) SetTBValue(&bar, static_cast<short>(t + 1));
  }
  if (timebar) {
    PopCancelProc();
    KillTimeBar(&bar);
    ResumeIDEVs();
    ResumeODEVs();
  }
}

void unload_all_stimuli(SInt16 start, SInt16 num) {
  ForEachStimulus(start, num, [](Qor_EventType* event, EventRec* rec) { UnloadODEVitem(event->Stimulus, rec->Type); });
}

SInt16 RunTrials(SInt16 start, SInt16 num) {
  RunStartTrialNum = start;
  RunNumTrials = num;
  if (BlockNumTrials == 0) BlockStartTrialNum = start;
  BlockNumTrials = static_cast<SInt16>(BlockNumTrials + num);
  const SInt16 run = FindTimingRecord('RUN ');
  const SInt16 load = FindTimingRecord('LOAD');
  const bool check = VelmarEnv.expMode & CHECK_MODE;
  const bool preload = (FlagBits() & kExpFlagPreload) && (!check || (VelmarEnv.expMode & LOAD_CHECK_STIMS));
  if (preload) {
    StartTimedProcedure(load, 'LOAD');
    load_all_stimuli(start, num, num > 1);
    EndTimedProcedure(load, 'LOAD');
  }
  if (Experiment.StartTime < 0) currentTime = Experiment.StartTime = static_cast<SInt32>(GetMillisecs());
  // The trials run at the run's priority with the least timer slack and
  // locked memory; all three go back when the batch ends or is cancelled.
  RunPriority priority;
  for (tr = 0; tr < num; ++tr) {
    check_for_rest(static_cast<SInt16>(start + tr), &currentTime);
    StartTimedProcedure(run, 'RUN ');
    {
      StoredDataHold hold;
      VarWriteBackHold writeBack;
      run_trial(tr, &currentTime);
    }
    EndTimedProcedure(run, 'RUN ');
    FlushVarWriteBack();
    // The trial's rows are in the file before the next trial starts.
    if (DataWaiting()) DeliverStoredData();
    g_VariableChangeExists = 0;
  }
  if (preload) unload_all_stimuli(start, num);
  return 1;
}
