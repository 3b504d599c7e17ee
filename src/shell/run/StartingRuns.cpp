// Starting runs (see the header).
#include "shell/run/StartingRuns.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/files/FileRec.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/system/ExpRandom.h"
#include "foundations/system/TimingRecords.h"
#include "platform/files/FinderInfo.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentAttribs.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/files/RunCompiledFile.h"
#include "script/edit/ScriptWrite.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "shell/menus/MenuEnabling.h"
#include "shell/run/RunWindow.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/startup/UpperHooks.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"

// Starts runs of the current experiment, ends the run sequence and reports on what ran.
// ExternRunExp and the range dialog in DoRWa both lead to RW_RunExp, which opens the experiment if
// needed, settles the trial count, runs, and then either resets or leaves the experiment open for
// the next run. RW_DoResetExp is the counterpart that closes it and returns to trial 0. They share
// ExperimentOpened, saveCurTrial, openedFor and VelmarEnv; openedFor and RunWindowState must be
// set up before RW_RunExp is called.
UInt32 totalElapsedTime = 0;
// The two report windows, null while closed. Their close procedures below clear them, so a later
// report knows whether to add to a window or open one.
WindowPtr checkWind = nullptr;
WindowPtr trialsListWind = nullptr;

namespace {

const char* ShellKw(short slot) { return ConstantString(ZYM_SHELL_KEYWORDS, slot, ""); }

// Returns null without a lookup for a null entry or an empty keyword. The quiet scope covers the
// lookup alone, so an absent attribute is an ordinary answer here.
const char* QuietAttribTok(EntryRef* entry, const char* keyword) {
  if (!entry || !keyword || !*keyword) return nullptr;
  const char* text = nullptr;
  {
    QuietReads quiet(kQuietAttribNotFound);
    text = GetAttribTok(entry, keyword, 0);
  }
  return text;
}

// The builder's ghost windows stay suspended for the whole call.
struct GhostSuspension {
  GhostSuspension() { shellBuilderHooks.SuspendGhostWindows(); }
  // Being a destructor, this also runs on the early return that ExternRunExp takes for a
  // precompiled file.
  ~GhostSuspension() { shellBuilderHooks.ResumeGhostWindows(); }
};

short CompiledCount() { return IMS ? IMS->count : 0; }

// Runs the precompiled file `name` (relative to the script's folder).
SInt16 RunPrecompiled(const char* name) {
  // Returns 0 only when the name cannot be resolved, after telling the user; otherwise 1, whatever
  // the run itself did.
  FileRec file{};
  if (Str2FileRec(&file, name) != noErr) {
    MsgPrint(GlobalString(sc_FILE_ERROR), 0, ConstantString(ZYM_SHELL_MESSAGES, __sgm_unableo, "Unable to find the file."),
             ALLOW_OK | OK_DEFAULT, LogFP);
    return 0;
  }
  FSSpec spec;
  // Zeroed so that the file type passed on is 0 when no file information can be had.
  FInfo info{};
  if (FileRecToFSSpec(&file, &spec) == noErr) FSpGetFInfo(&spec, &info);
  const short saved = options.saveExpInfo;
  options.saveExpInfo = 0;
  RunDiskIMSFile(&file, static_cast<SInt32>(info.fdType), 0);
  options.saveExpInfo = saved;
  return 1;
}

}  // namespace

// Mode 1 is a run and other positive modes are practice. A negative mode is a preview whose size
// is the trial count: -3 runs three trials in practice mode, without looking for a precompiled
// file.
SInt16 ExternRunExp(EntryRef* entry, short mode) {
  GhostSuspension ghosts;
  short fixed = -1;
  const bool preview = mode < 0;
  if (preview) {
    run_one_trial_flag = 1;
    fixed = static_cast<short>(-mode);
    mode = 2;
  }
  // The preview flag is already set at this point, so this reset leaves the lists alone for a
  // preview.
  RW_DoResetExp(entry);
  if (!preview) {
    const char* compiled = QuietAttribTok(entry, ShellKw(mode == 1 ? __sgc_urf : __sgc_upf));
    if (compiled && *compiled) {
      char name[kFileStrSize];
      std::snprintf(name, sizeof name, "%s", compiled);
      return RunPrecompiled(name);
    }
  }
  const bool windowOpen = TheRunWindow != nullptr;
  if (!windowOpen) {
    // With no window open, the entry is lent to openedFor for this run only, and is taken back
    // after RW_RunExp.
    openedFor = entry;
    GetRWState();
  }
  VelmarEnv.expMode = mode == 1 ? RUN_MODE : PRACTICE_MODE;
  const short rwMode = mode == 1 ? RW_RUN_MODE : RW_PRACTICE_MODE;
  if (!preview) {
    if (windowOpen && RunWindowState.mode != rwMode) {
      RunWindowState.mode = rwMode;
      SelectRWMode(rwMode, 1);
      DrawDialog(TheRunWindow);
      RWSetTrialCount();
    }
    RunWindowState.mode = rwMode;
    RWSetModeFlag(entry, rwMode);
    EntryToRW(windowOpen ? 0 : 1, nullptr);
  } else {
    // A preview changes the mode in memory only; the window's controls and the script's mode flag
    // are not touched.
    RunWindowState.mode = rwMode;
  }
  // Set after the reset above, which still had to test the previous run's trialMode. FULL_RUN
  // makes RW_RunExp finish with a reset of its own.
  VelmarEnv.trialMode = FULL_RUN;
  const short result = preview ? RW_RunExp(0, FIXED_COUNT, fixed, -1) : RW_RunExp(0, SCRIPT_COUNT, -1, -1);
  if (!windowOpen) openedFor = nullptr;
  // Cleared only now, because the reset that ends the run must see it too.
  run_one_trial_flag = 0;
  return result;
}

// Returns -1 after a break, 1 if trials ran, and 0 if none ran or the experiment could not be
// opened. A `start` of -1 continues at saveCurTrial.
short RW_RunExp(short fromConsole, short countSource, short fixedCount, short start) {
  if (configDirty && options.autoSave == 2) SaveConfig();
  short* countRec = nullptr;
  bool takeBuilderCount = true;
  bool impose = false;
  if (fromConsole) {
    // Without auto reset the flag stays off, so the experiment remains open and the next run
    // carries on from this one.
    VelmarEnv.trialMode = RunWindowState.autoReset ? FULL_RUN : 0;
    short exp = 0;
    if (RunWindowState.checkMode) exp = static_cast<short>(exp | CHECK_MODE);
    if (RunWindowState.loadCheckStims) exp = static_cast<short>(exp | LOAD_CHECK_STIMS);
    exp = static_cast<short>(exp | (RunWindowState.mode == RW_RUN_MODE ? RUN_MODE : PRACTICE_MODE));
    VelmarEnv.expMode = exp;
    short item = 0;
    FigureReferences(RunWindowState.mode, nullptr, &item);
    if (TheRunWindow && FrontWindow() == GetDialogWindow(TheRunWindow) && item)
      SelectDialogItemText(TheRunWindow, item, 0, 32767);
    countRec = RunWindowState.mode == RW_RUN_MODE ? &RunWindowState.trialCount : &RunWindowState.practiceCount;
    if (countSource != CONSOLE_COUNT) {
      takeBuilderCount = false;
      impose = true;
    } else {
      // The window's count is forced on the run only in check mode or with forceCount on;
      // otherwise GeneralRunTrials gets -1 in place of a count.
      impose = RunWindowState.checkMode || RunWindowState.forceCount;
    }
  } else if (countSource == FIXED_COUNT) {
    takeBuilderCount = false;
    impose = true;
  }
  const bool wasOpen = ExperimentOpened != 0;
  if (!wasOpen) {
    VelmarEnv.IMSsource = 0;
    // Failure leaves before the controls are disabled or turbo mode is entered, so there is
    // nothing to undo.
    if (!ZYM_Start_Experiment()) return 0;
  }
  // CountTrials works on a copy, so it cannot change the window's own count through this pointer.
  short counted = countRec ? *countRec : 0;
  const short builderCount = CountTrials(countRec ? &counted : nullptr, (VelmarEnv.expMode & RUN_MODE) ? 0 : 1, nullptr);
  const short toRun = takeBuilderCount ? builderCount : fixedCount;
  if (!wasOpen) {
    ExperimentOpened = 1;
    // Set only by the run that opened the experiment; a continuing run keeps the first run's
    // total.
    totalTrialsToRun = toRun;
  }
  // Both bits are cleared first so that an earlier run's choice does not carry over. Step takes
  // effect only together with monitor.
  VelmarEnv.trialMode = static_cast<short>(VelmarEnv.trialMode & ~(MONITOR_EVENTS | STEP_EVENTS));
  if (fromConsole && TheRunWindow && RunWindowState.monitor) {
    VelmarEnv.trialMode = static_cast<short>(VelmarEnv.trialMode | MONITOR_EVENTS);
    if (RunWindowState.step) VelmarEnv.trialMode = static_cast<short>(VelmarEnv.trialMode | STEP_EVENTS);
  }
  for (SInt32 code : {static_cast<SInt32>('COMP'), static_cast<SInt32>('INIT'), static_cast<SInt32>('RUN '),
                      static_cast<SInt32>('LOAD')})
    InitTimingRecord(code, nullptr, 0);
  numberOfCompiles = 0;
  // Holds the starting tick during the run and becomes the elapsed ticks afterwards.
  totalElapsedTime = TickCount();
  if (start == -1) start = saveCurTrial;
  const short before = saveCurTrial;
  // Cleared so that the test at the end sees only a break from this run.
  break_hit = 0;
  EnableForBuild(0);
  TurboMode(1);
  // A local copy, so that UntrashRef and TrashRef act on the same entry even if openedFor changes
  // during the run.
  EntryRef* exp = openedFor;
  if (exp) UntrashRef(exp);
  const short ran = GeneralRunTrials(RunWindowState.precompile ? 0 : 1, impose ? toRun : -1, countRec, exp, start);
  if (exp) TrashRef(exp);
  TurboMode(0);
  // Must come before the reset below: this call enables the Reset button, and RW_DoResetExp then
  // disables it again.
  EnableForBuild(1);
  totalElapsedTime = TickCount() - totalElapsedTime;
  if (fromConsole) {
    // Both reports are made while the experiment is still open, before a full run's reset closes
    // it.
    if (RunWindowState.showStats) ReportCompileStats();
    if (RunWindowState.showEvents && ran) ListTheTrials(before, ran);
  }
  if (VelmarEnv.trialMode & FULL_RUN) {
    RW_DoResetExp(nullptr);
  } else {
    if (TheRunWindow) EnableDItem(TheRunWindow, rwReset, 1);
    // The next run starts after the last trial run: start 4 with 3 trials run gives 7.
    saveCurTrial = static_cast<short>(start + ran);
  }
  if (TheRunWindow) DrawRunWindowStrings(TheRunWindow, 0);
  if (break_hit) return -1;
  return ran ? 1 : 0;
}

// A null entry stands for openedFor. The entry's own reset list is used if it has one, else all
// lists are reset; a preview does neither.
void RW_DoResetExp(EntryRef* entry) {
  EntryRef* target = entry ? entry : openedFor;
  if (!run_one_trial_flag) {
    const char* keyword = ShellKw(__sgc_reset);
    EntryRef* list = nullptr;
    {
      QuietReads quiet(kQuietAttribNotFound);
      list = target && *keyword ? LocateAttrib(target, keyword) : nullptr;
    }
    if (list)
      DlogList(list);
    else
      ResetAllLists();
  }
  // The flag is cleared once the experiment ends, so a second reset does not end it twice.
  if (ExperimentOpened) {
    if (!(VelmarEnv.trialMode & FULL_RUN)) ZYM_Experiment_End_Func();
    ZYM_End_Experiment();
    ExperimentOpened = 0;
  }
  saveCurTrial = 0;
  if (TheRunWindow) {
    EnableDItem(TheRunWindow, rwReset, 0);
    DrawRunWindowStrings(TheRunWindow, 0);
  }
}

namespace {

// A field's number, or nothing for text that is no number.
bool FieldNumber(DialogPtr dial, short item, short* value, bool* empty) {
  Str255 p;
  GetDItemText(dial, item, p);
  // A Pascal string holds at most 255 characters, so the closing zero fits.
  char text[256];
  std::memcpy(text, p + 1, p[0]);
  text[p[0]] = 0;
  *empty = p[0] == 0;
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*empty || end == text) return false;
  *value = static_cast<short>(n);
  return true;
}

void SetNumberText(DialogPtr dial, short item, short n) {
  char text[16];
  std::snprintf(text, sizeof text, GlobalString(sc_NUMBER_READ), n);
  Str255 p;
  c2pstrcpy(p, text);
  SetDItemText(dial, item, p);
}

}  // namespace

// Says whether the range can run: 3 to 7 is five trials and valid. A blank last field becomes
// first - 2, a count of -1, which is refused. Text that is no number leaves the caller's earlier
// value in place.
bool ReadRange(DialogPtr dial, short* first, short* last) {
  bool empty = false;
  if (!FieldNumber(dial, rwaFirst, first, &empty) && empty) *first = saveCurTrial;
  if (!FieldNumber(dial, rwaLast, last, &empty) && empty) *last = static_cast<short>(*first - 2);
  return *last - *first + 1 > 0 && *first >= 0;
}

void DoRWa() {
  DialogPtr dial = OpenADialog(kRangeDialog, 1);
  if (!dial) return;
  SetNumberText(dial, rwaFirst, saveCurTrial ? saveCurTrial : 1);
  // With saveCurTrial 5 and a count of 10, the fields offer 5 to 14; before any run they offer 1
  // to 10.
  SetNumberText(dial, rwaLast,
                static_cast<short>(saveCurTrial ? RWStrings.actualCount + saveCurTrial - 1 : RWStrings.actualCount));
  if (saveCurTrial) {
    SetNumberText(dial, rwaLastRun, static_cast<short>(saveCurTrial - 1));
  } else {
    Str255 dash;
    c2pstrcpy(dash, "-");
    SetDItemText(dial, rwaLastRun, dash);
  }
  SetNumberText(dial, rwaLastCompiled, CompiledCount() ? static_cast<short>(CompiledCount() - 1) : 0);
  SelectDialogItemText(dial, rwaFirst, 0, 32767);
  SetDialogDefaultItem(dial, rwaDefault);
  static const unsigned char kKeys[] = {'#', '.', rwaCancel, 'c', rwaCancel, 'o', rwaRun, 'g', rwaRun, 0};
  // The table is static because keyMapping still points to it after this function returns.
  keyMapping = kKeys;
  short first = saveCurTrial, last = static_cast<short>(saveCurTrial - 2);
  int16_t hit = 0;
  do {
    ZYMModalDialog(reinterpret_cast<ZYMModalFilterProcPtr>(KeyFilter), &hit);
    if (hit == rwaFirst || hit == rwaLast) EnableDItem(dial, rwaRun, ReadRange(dial, &first, &last));
  } while (hit != rwaRun && hit != rwaCancel);
  // The loop reads the fields only when one of them is hit, so without this a Run on the proposed
  // numbers would use the starting values. It must come before the dialog closes.
  if (hit == rwaRun) ReadRange(dial, &first, &last);
  CloseADialog(dial, kRangeDialog);
  if (hit != rwaRun) return;
  // With nothing compiled yet, a range typed from 1 is shifted to trials numbered from 0: 1 to 10
  // becomes 0 to 9, still ten trials.
  if (!CompiledCount()) {
    if (first == 0) {
      --last;
    } else if (first == 1) {
      --first;
      --last;
    }
  }
  RW_RunExp(1, FIXED_COUNT, static_cast<short>(last - first + 1), first);
}

void CheckForRandomSeed() {
  // The clock supplies the seed unless the script's attribute holds a readable number, which makes
  // the random sequence repeatable.
  SInt32 seed = static_cast<SInt32>(TickCount());
  EntryRef* entry = openedFor ? openedFor : GetCurExpEntry(-1);
  if (const char* text = QuietAttribTok(entry, ShellKw(__sgc_rands))) {
    SInt32 given = 0;
    if (std::sscanf(text, GlobalString(sc_LONG_NUMBER_READ), &given) == 1) seed = given;
  }
  // An existing generator is reseeded in place, so pointers to it stay valid.
  if (scriptRandom)
    ExpSeedRandom(scriptRandom, seed);
  else
    scriptRandom = ExpNewRandom(seed);
}

void CompileStatsText(infstr inf) {
  char line[512];
  // Ticks are sixtieths of a second, so 90 ticks print as 1.5. The format text must take a double
  // and then an int, in that order.
  std::snprintf(line, sizeof line, ConstantString(ZYM_SHELL_MESSAGES, __sgm_sts, "%f %d"),
                static_cast<double>(totalElapsedTime) / 60.0, static_cast<int>(numberOfCompiles));
  infstrcat(inf, line);
  // The table starts on a line of its own.
  const size_t n = std::strlen(line);
  if (n == 0 || line[n - 1] != '\r') infstrcat(inf, "\r");
  auto v = [](SInt32 code, SInt16 what) {
    return static_cast<double>(static_cast<float>(OutputTimingInfo(0, code, what)));
  };
  const SInt32 codes[4] = {'COMP', 'INIT', 'LOAD', 'RUN '};
  // Rows follow `codes` and columns the timer_out values, which therefore must run from 0 to 3 in
  // the order of the table's heading.
  double t[4][4];
  for (int i = 0; i < 4; ++i)
    for (SInt16 w = timer_out_TOTAL; w <= timer_out_AVG; ++w) t[i][w] = v(codes[i], w);
  char table[1024];
  std::snprintf(table, sizeof table,
                "Times (s):     Total    Min     Max     Avg\r"
                "Compile:     %7.2f %7.2f %7.2f %7.2f\r"
                "Initialize:  %7.2f %7.2f %7.2f %7.2f\r"
                "Load:        %7.2f %7.2f %7.2f %7.2f\r"
                "Run:         %7.2f %7.2f %7.2f %7.2f\r\r",
                t[0][0], t[0][1], t[0][2], t[0][3], t[1][0], t[1][1], t[1][2], t[1][3], t[2][0], t[2][1], t[2][2],
                t[2][3], t[3][0], t[3][1], t[3][2], t[3][3]);
  infstrcat(inf, table);
  WriteIMSBCheckData(inf);
  infstrcat(inf, "\r");
}

void ReportCompileStats() {
  infstr inf = newinfstr(500);
  if (!inf) return;
  CompileStatsText(inf);
  // An open statistics window gets the new text added and comes to the front, so earlier reports
  // stay readable.
  if (checkWind) {
    shellEditorHooks.AddEditorMsg(checkWind, inftext(inf));
    SelectWindow(checkWind);
  } else {
    checkWind = shellEditorHooks.EditorMsg(ConstantString(ZYM_SHELL_MESSAGES, __sgm_chks, "Statistics"), inftext(inf),
                          CloseAndCheckZero, 20);
  }
  tossinfstr(inf);
}

// Covers `ran` trials from `firstTrial`: 4 and 3 list trials 4, 5 and 6.
void ListTheTrials(short firstTrial, short ran) {
  SetUpWatchCursor();
  if (trialsListWind)
    SelectWindow(trialsListWind);
  else
    trialsListWind = shellEditorHooks.EditorMsg(ConstantString(ZYM_SHELL_MESSAGES, __sgm_evtsw, "Events"), "",
                                                CloseAndTrialsZero, 21);
  infstr all = newinfstr(2000);
  infstr one = newinfstr(2000);
  if (all && one) {
    for (short i = 0; i < ran; ++i) {
      // One buffer is reused for each trial, so it is emptied before the next trial's events go
      // in.
      zeroinf(one);
      GetEventsInTrial(static_cast<SInt16>(firstTrial + i), one);
      infstrcat(all, inftext(one));
      infstrcat(all, "\r");
    }
    shellEditorHooks.AddEditorMsg(trialsListWind, inftext(all));
  }
  // Either allocation may have failed, so each buffer is released on its own.
  if (one) tossinfstr(one);
  if (all) tossinfstr(all);
  EndWatchCursor();
}

namespace {
// A report's text is never saved, so closing must not ask.
short CloseReport(WindowPtr window, WindowPtr* slot) {
  shellEditorHooks.MarkEditorSaved(window);
  // A refused close leaves the slot set, as the window is still there.
  if (!shellEditorHooks.CloseEditor(window)) return 0;
  *slot = nullptr;
  return 1;
}
}  // namespace

short CloseAndCheckZero(WindowPtr window) { return CloseReport(window, &checkWind); }
short CloseAndTrialsZero(WindowPtr window) { return CloseReport(window, &trialsListWind); }

// RW_RunExp calls this with 0 before a run and 1 after it. The menus are switched even when no run
// window is open.
void EnableForBuild(short on) {
  if (TheRunWindow) {
    EnableDItem(TheRunWindow, rwRun, on);
    EnableDItem(TheRunWindow, rwReset, on);
    EnableDItem(TheRunWindow, rwRange, on);
  }
  EnableMenusDuringRun(on);
}
