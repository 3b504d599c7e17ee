// Opening, running, suspending and ending the experiment, and building
// deferred trials under the instruction document.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/environment/RunEnvironment.h"
#include "foundations/environment/RunFlags.h"
#include "foundations/environment/UserOptions.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/TimeBar.h"
#include "platform/controls/Control.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/menus/MenuBar.h"
#include "platform/system/RunPriority.h"
#include "platform/windows/Window.h"
#include "runtime/ShellHooks.h"
#include "runtime/data/DFILs.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/Documents.h"
#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunTrials.h"
#include "runtime/experiment/ScriptCounts.h"
#include "runtime/timer/Timer.h"
#include "runtime/variables/VarScriptAccess.h"
#include "runtime/variables/VarWriteBack.h"
#include "runtime/variables/EMVariables.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"
#include "toolkit/windows/WindowPrepare.h"

ExtrPreCompileRec ExtrPreCompile{};
SInt16 deleteTextLength = 0;

namespace {

TimeBarRec precompileBar{};
bool precompileEventUsed = false;
// Set while the open experiment holds the builder its opening loaded; a
// compiled file's run loads none, so its end must release none.
bool openingHoldsBuilder = false;

// Failed allocations offer Cancel while it lives.
class CancelOnMemFail {
 public:
  CancelOnMemFail() : saved_(MemFailCancelEnable) { MemFailCancelEnable = 1; }
  ~CancelOnMemFail() { MemFailCancelEnable = saved_; }
  CancelOnMemFail(const CancelOnMemFail&) = delete;
  CancelOnMemFail& operator=(const CancelOnMemFail&) = delete;

 private:
  SInt16 saved_;
};

void SuspendOnCancel(LogicalAddress) { ZYM_Suspend_Experiment(); }
void EndBuildSetOnCancel(LogicalAddress) { EndIMSBBuildSet(); }
void SetBreakFlag(LogicalAddress) { break_hit = 1; }
void RemoveLastTrial(LogicalAddress) {
  if (IMS && IMS->count > 0) RemoveListItem(IMS, static_cast<SInt16>(IMS->count - 1));
}
void KillBarOnCancel(LogicalAddress bar) { KillTimeBar(static_cast<TimeBarRec*>(bar)); }

void ResumeCancelProc(LogicalAddress) {
  CloseODEVs();
  if (theTimer.stop) theTimer.stop();
  CloseIDEVs();
  DrawMenuBar();
  InitCursor();
}

SInt16 BuiltCount() { return IMS ? IMS->count : 0; }

// Pixels the progress bar, its texts and its button need below the text.
constexpr SInt16 kRoomForProgress = 83;

// Where the document's text ends: all its lines below the view's top,
// and a margin.
SInt16 DocumentTextBottom(TEHandle te) {
  return static_cast<SInt16>(TEGetHeight((*te)->nLines, 1, te) + (*te)->viewRect.top + 8);
}

// Moves every item down by `dv`, controls with them.
void MoveDialogItemsDown(DialogPtr dialog, SInt16 dv) {
  for (int16_t i = 1; i <= CountDITL(dialog); ++i) {
    int16_t type = 0;
    Handle item = nullptr;
    Rect box{};
    GetDialogItem(dialog, i, &type, &item, &box);
    OffsetRect(&box, 0, dv);
    SetDialogItem(dialog, i, type, item, &box);
    const int16_t kind = static_cast<int16_t>(type & ~itemDisable);
    if (item && kind >= ctrlItem + btnCtrl && kind <= ctrlItem + resCtrl)
      MoveControl(reinterpret_cast<ControlHandle>(item), box.left, box.top);
  }
}

// Erases the document and draws its text again (the items draw after).
void RedrawDocument(TEHandle te) {
  if (!documentDialog) return;
  PortSwitch scope(reinterpret_cast<GrafPtr>(GetWindowPort(GetDialogWindow(documentDialog))));
  Rect port;
  GetWindowPortBounds(GetDialogWindow(documentDialog), &port);
  EraseRect(&port);
  TEUpdate(&port, te);
}

// "Precompile": "all" builds everything first (oneAtATime off), a
// number n builds the first n + 1 trials ahead.
SInt16 PrecompileBatch(EntryRef* entry, SInt16* oneAtATime) {
  QuietReads quiet(kQuietAttribNotFound);
  std::string token;
  if (!entry || !var_script::Token(LocateAttrib(entry, "Precompile"), 0, &token)) return 0;
  if (stricmp_2(token.c_str(), "all") == 0) {
    *oneAtATime = 0;
    return 0;
  }
  SInt16 n = 0;
  if (!ReadScriptCount("Precompile", token.c_str(), &n) || n == 0) return 0;
  // n trials ahead of the first, which no 16-bit count passes.
  return n < 32767 ? static_cast<SInt16>(n + 1) : n;
}

// Builds `count` trials from `start` now, or defers them to the
// instruction document when it will be shown. False when building failed.
bool BuildOrDefer(SInt16 start, SInt16 count) {
  if (EM_show_instructions) {
    ExtrPreCompile = {start, count, 0};
    return true;
  }
  ZYMList built = BuildTrials(count, start, 1, IMS, nullptr, nullptr);
  if (built) IMS = built;
  return built != nullptr;
}

SInt16 RunAllAtOnce(SInt16 count, SInt16 startTrialNum) {
  const SInt16 b = BuiltCount();
  const SInt16 need = static_cast<SInt16>(count - (b - startTrialNum));
  if (need >= 1 && !BuildOrDefer(b, need)) {
    totalTrialsToRun = 0;
    return -1;
  }
  totalTrialsToRun = count;
  VelmarEnv.trialMode &= ~IMS_INTERPRETED;
  if (!ZYM_Resume_Experiment(1)) return 0;
  PushCancelProc(SuspendOnCancel, nullptr);
  if (VelmarEnv.expMode & CHECK_MODE) SetUpWatchCursor();
  PushCancelProc(SetBreakFlag, nullptr);
  ZYM_Run_Trials(IMS, startTrialNum, count);
  PopCancelProc();
  if (VelmarEnv.expMode & CHECK_MODE) EndWatchCursor();
  PopCancelProc();
  ZYM_Suspend_Experiment();
  return count;
}

SInt16 RunOneAtATime(SInt16 count, SInt16* toIMSB, SInt16 startTrialNum, SInt16 batch, bool askCount) {
  const SInt16 b = BuiltCount();
  totalTrialsToRun = count;
  const SInt16 P = std::min<SInt16>(batch, static_cast<SInt16>(count + b));
  if (b < P) {
    VelmarEnv.trialMode &= ~IMS_INTERPRETED;
    if (!BuildOrDefer(b, static_cast<SInt16>(P - b))) return -1;
  }
  VelmarEnv.trialMode |= IMS_INTERPRETED;
  if (!ZYM_Resume_Experiment(1)) return 0;
  PushCancelProc(SuspendOnCancel, nullptr);
  const bool check = VelmarEnv.expMode & CHECK_MODE;
  TimeBarRec bar{};
  if (check) {
    char prompt[70];
    std::snprintf(prompt, sizeof prompt, "Checking %hd trials\xC9", count);
    OpenTimeBar(&bar, count, prompt, 0);
    PushCancelProc(KillBarOnCancel, &bar);
  }
  // Each trial is built just before it runs, so the building is part of
  // the run's time between trials: it holds the run's priority too.
  RunPriority priority;
  SInt16 started = 0;
  for (SInt16 k = 0; started < count; ++k) {
    const auto i = static_cast<SInt16>(startTrialNum + k);
    if (i >= BuiltCount()) {
      auto* trial = static_cast<TrialType*>(NewItem(IMS));
      if (!trial) break;
      trial->TrialNumber = static_cast<SInt16>(i + 1);
      PushCancelProc(RemoveLastTrial, nullptr);
      const SInt16 ok = BuildOneTrial(static_cast<TrialType*>(GetFromList(IMS, i)), &Experiment, check);
      PopCancelProc();
      if (!ok) {
        RemoveLastTrial(nullptr);
        break;
      }
    }
    ++started;
    PushCancelProc(SetBreakFlag, nullptr);
    const bool ran = ZYM_Init_Trials(IMS, i, 1) && ZYM_Run_Trials(IMS, i, 1);
    PopCancelProc();
    if (!ran) break;
    if (check) {
      SetTBValue(&bar, static_cast<short>(k + 1));
      if (!CheckTBEvents(&bar)) break;
    }
    if (askCount) count = CountTrials(toIMSB, (VelmarEnv.expMode & RUN_MODE) ? 0 : 1, nullptr);
  }
  if (check) {
    PopCancelProc();
    KillTimeBar(&bar);
  }
  PopCancelProc();
  ZYM_Suspend_Experiment();
  return started;
}

SInt16 DoGeneralRunTrials(SInt16 oneAtATime, SInt16 count, SInt16* toIMSB, EntryRef* entry, SInt16 startTrialNum) {
  VelmarEnv.IMSsource = 0;
  const bool askCount = count == -1;
  if (askCount) count = CountTrials(toIMSB, (VelmarEnv.expMode & RUN_MODE) ? 0 : 1, nullptr);
  if (!IMS) IMS = InitZYMList(sizeof(TrialType), structure, 1);
  const SInt16 batch = PrecompileBatch(entry, &oneAtATime);
  StartIMSBBuildSet();
  PushCancelProc(EndBuildSetOnCancel, nullptr);

  const SInt16 before = BuiltCount();
  SInt16 caughtUp = 0;
  if (before < startTrialNum) {
    ZYMList built = BuildTrials(static_cast<SInt16>(startTrialNum - before), before, 1, IMS, nullptr, nullptr);
    if (!built) {
      PopCancelProc();
      EndIMSBBuildSet();
      return 0;
    }
    IMS = built;
    caughtUp = static_cast<SInt16>(startTrialNum - before);
  }
  ExtrPreCompile.count = 0;
  const SInt16 result = oneAtATime ? RunOneAtATime(count, toIMSB, startTrialNum, batch, askCount)
                                   : RunAllAtOnce(count, startTrialNum);
  PopCancelProc();
  EndIMSBBuildSet();
  if (result < 0) return 0;
  // The run window adds this to its start trial for the next run, so the
  // trials built to catch up (already before the start) must not count.
  (void)caughtUp;
  return result;
}

}  // namespace

SInt16 ZYM_Start_Experiment() {
  Init_ZYM_IMS();
  SInt16 built = 0;
  if (!Sheltered([&] { built = InitIMSBuilder(1, VelmarEnv.expMode & PRACTICE_MODE); }) || !built) {
    IMSCleanUp();
    return 0;
  }
  SInt16 read = 0;
  if (!Sheltered([&] { read = GetExperimentAttribs(); }) || !read) {
    DeinitIMSBuilder(1);
    IMSCleanUp();
    return 0;
  }
  shellHooks.CheckForRandomSeed();
  SInt16 result = 0;
  const bool done = Sheltered([&] {
    CancelOnMemFail cancel;
    result = InitExperiment();
  });
  if (!done || !result) {
    DeinitIMSBuilder(1);
    CleanUpDataFilters();
    DisconnectTimer();
    DisconnectIDEVs();
    IMSCleanUp();
    return 0;
  }
  openingHoldsBuilder = true;
  return result;
}

SInt16 GeneralRunTrials(SInt16 oneAtATime, SInt16 count, SInt16* toIMSB, EntryRef* entry, SInt16 startTrialNum) {
  SInt16 result = 0;
  if (!Sheltered([&] { result = DoGeneralRunTrials(oneAtATime, count, toIMSB, entry, startTrialNum); })) return 0;
  return result;
}

SInt16 ZYM_Resume_Experiment(SInt16 get_attribs) {
  PurgeMemory();
  ActivateFrontWindow(0);
  if (get_attribs) ReinstateAttribs(shellHooks.GetCurExpEntry(-1));
  TrialList = IMS;
  PushCancelProc(ResumeCancelProc, nullptr);
  SInt16 result = 0;
  {
    CancelOnMemFail cancel;
    result = InitTrials();
  }
  PopCancelProc();
  if (!result) ResumeCancelProc(nullptr);
  return result;
}

SInt16 ZYM_Run_Trials(ZYMList trials, SInt16 index, SInt16 count) {
  TrialList = trials;
  SInt16 result = 0;
  {
    CancelOnMemFail cancel;
    result = RunTrials(index, count);
  }
  WriteVarTableToScript(EM_Variables);
  return result;
}

SInt16 ZYM_Suspend_Experiment() {
  TrialList = IMS;
  SInt16 result = 0;
  {
    CancelOnMemFail cancel;
    result = CloseTrials();
  }
  DrawMenuBar();
  ActivateFrontWindow(1);
  return result;
}

SInt16 ZYM_End_Experiment() {
  TrialList = IMS;
  SInt16 result = 0;
  Sheltered([&] {
    CancelOnMemFail cancel;
    result = CloseExperiment();
  });
  ReleaseExperiment();
  return result;
}

void ReleaseExperiment() {
  // Left open when the close or a compiled file's reading was cancelled.
  Close_EM_ResFiles();
  CloseTrialZone();
  FreeODEVs();
  DisconnectODEVs();
  DisconnectIDEVs();
  DisconnectTimer();
  CleanUpDataFilters();
  if (openingHoldsBuilder) DeinitIMSBuilder(1);
  openingHoldsBuilder = false;
  TrialList = nullptr;
  IMSCleanUp();
}

SInt16 ZYM_Experiment_End_Func() { return 0; }

short CheckForKeyToShowTB(TimeBarRec* tb) {
  // A modifier key or the mouse button held down asks to see the progress.
  if ((!QuickCheckForAction() && !Button()) || !documentText || !documentDialog) return 1;
  FlushEvents(everyEvent, 0);
  TEHandle te = documentText;
  const int32_t length = (*te)->teLength;
  TESetSelect(length - deleteTextLength, length, te);
  TEDelete(te);
  TESetSelect(32767, 32767, te);
  TEInsert(kPleaseWaitText, static_cast<int32_t>(std::strlen(kPleaseWaitText)), te);
  WindowPtr window = GetDialogWindow(documentDialog);
  Rect port;
  GetWindowPortBounds(window, &port);
  SInt16 height = DocumentTextBottom(te);
  // Too little room left for the bar and its button: the instructions go.
  if (port.bottom - height <= kRoomForProgress) {
    TESetText(kPleaseWaitText + 1, static_cast<int32_t>(std::strlen(kPleaseWaitText + 1)), te);
    height = DocumentTextBottom(te);
  }
  // Shown first, so their controls move with them; the redraw below
  // leaves nothing where they were.
  for (int16_t i = 1; i <= CountDITL(documentDialog); ++i) ShowDialogItem(documentDialog, i);
  MoveDialogItemsDown(documentDialog, height);
  RedrawDocument(te);
  precompileEventUsed = true;
  tb->drawIt = 1;
  tb->EventProc = nullptr;
  TBUpdate(tb);
  return 1;
}

SInt16 ZYM_Instruction_Precompile(TEHandle text, DialogPtr dial) {
  precompileBar = TimeBarRec{};
  precompileBar.EventProc = CheckForKeyToShowTB;
  precompileEventUsed = false;
  if (ExtrPreCompile.count != 0) {
    precompileBar.dial = GetDialogWindow(dial);
    precompileBar.tbGiven = 1;
    TESetSelect(32767, 32767, text);
    TEInsert(kWhenDoneText, static_cast<int32_t>(std::strlen(kWhenDoneText)), text);
    deleteTextLength = static_cast<SInt16>(std::strlen(kWhenDoneText));
    const Boolean background = options.backgroundTimebar;
    options.backgroundTimebar = 0;
    ZYMList built = BuildTrials(ExtrPreCompile.count, ExtrPreCompile.startHere, 1, IMS, &precompileBar, nullptr);
    options.backgroundTimebar = background;
    if (!built) return 0;
    IMS = built;
  }
  if (precompileEventUsed) {
    TESetText(kToBeginText, static_cast<int32_t>(std::strlen(kToBeginText)), text);
    RedrawDocument(text);
  }
  return 1;
}
