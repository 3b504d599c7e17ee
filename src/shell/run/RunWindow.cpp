// The run window (see the header).
#include "shell/about/EasterEggs.h"
#include "shell/run/RunWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/menus/MenuBar.h"
#include "platform/text/PascalStrings.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/monitors/MonitorManager.h"
#include "script/model/QuietReads.h"
#include "script/model/ScriptErrors.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "script/values/AttribLocation.h"
#include "shell/run/StartingRuns.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/drawing/WindowRedraw.h"

// Drives the single window from which an experiment is run, and carries its mode and trial counts
// between the dialog's fields, RunWindowState and the script entry `openedFor`. Typing goes from
// field to state to script, through RWGetTrialCount and RWToEntry. A changed script goes the other
// way through RereadRunWindowStuff, which RunWindowBackground calls when the markers in `infovm`
// no longer match. OpenRunWindow sets up the callbacks in `rwProcs`, and CloseRunWindow takes the
// window down again. Some calls can close the window, so TheRunWindow is tested again after them.
DialogPtr TheRunWindow = nullptr;
// Null while no window is open. The UntrashRef in OpenRunWindow is paired with a TrashRef in
// CloseRunWindow or on the failure path.
EntryRef* openedFor = nullptr;
short ExperimentOpened = 0;
// Counts from 1, with 0 for no trial; OpenTMMonitor takes 1 off to get the index in IMS.
short saveCurTrial = 0;
// Markers gathered while the script is read for the window. Null makes the next background call
// read everything again.
VersionMarker* infovm = nullptr;
WindowProcRec rwProcs{};
RWStringsRec RWStrings{};
// A second name for RunWindowState.monitor, not a copy: a write through either is seen through
// both.
SInt16& runWindowMonitorOption = RunWindowState.monitor;

namespace {

// Hiding an item moves its left edge by 16384.
bool ItemHidden(DialogPtr dial, short item) {
  Rect r;
  GetDItemRect(dial, item, &r);
  // The limit is about half the shift: an item at 10 moves to 16394 when hidden, while a visible
  // one stays far below 8191.
  return r.left > 8191;
}

// The first token of attribute `keyword` of `entry`, without a message
// when it is missing.
const char* QuietAttribTok(EntryRef* entry, const char* keyword, VersionMarker** vm) {
  if (!entry || !keyword || !*keyword) return nullptr;
  const char* text = nullptr;
  {
    // Lives only in this block, so the quiet covers this one read and no later one.
    QuietReads quiet(kQuietAttribNotFound);
    text = GetAttribTokWithVersions(entry, keyword, 0, vm);
  }
  return text;
}

const char* ShellKw(short slot) { return ConstantString(ZYM_SHELL_KEYWORDS, slot, ""); }

void DrawNumber(short n) {
  char text[16];
  std::snprintf(text, sizeof text, GlobalString(sc_NUMBER_READ), n);
  Str255 p;
  c2pstrcpy(p, text);
  DrawString(p);
}
void DrawC(const char* text) {
  Str255 p;
  c2pstrcpy(p, text ? text : "");
  DrawString(p);
}
void SetFieldNumber(short item, short n) {
  char text[16];
  std::snprintf(text, sizeof text, GlobalString(sc_NUMBER_READ), n);
  Str255 p;
  c2pstrcpy(p, text);
  SetDItemText(TheRunWindow, item, p);
}

// The text of a count field as a count: what is no number counts as 0,
// and a count is kept within 0 to 32,767.
short CountFromText(const char* text) {
  // "12abc" gives 12, "-5" gives 0 and "99999" gives 32,767; the clamp comes before the cast,
  // which could otherwise wrap.
  const long n = std::strtol(text, nullptr, 10);
  return static_cast<short>(std::clamp<long>(n, 0, 32767));
}

// `from` into the fixed field `to`, cut to fit.
void CopyCut(char* to, const char* from, size_t size) {
  // `size` includes the ending 0, so a field of 32 keeps at most 31 characters. It must be at
  // least 1, or the subtraction wraps.
  const size_t n = std::min(std::strlen(from), size - 1);
  std::memcpy(to, from, n);
  to[n] = 0;
}

// Equal only when both texts end together: "run" against "runs" leaves the loop with 0 against
// 's'. The casts matter because tolower is not defined for negative char values.
bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// Leaves both pointers as they were for a mode that FigureReferences does not know, so callers
// start with null and test.
void CurrentCount(short** count, short* item) { FigureReferences(RunWindowState.mode, count, item); }

void SelectCountText(short mode) {
  short item = 0;
  FigureReferences(mode, nullptr, &item);
  if (TheRunWindow && item) SelectDialogItemText(TheRunWindow, item, 0, 32767);
}

// A dim item has no text of its own: it shows the text of the matching edit field in grey.
void DrawDimItem(DialogPtr dial, int16_t which) {
  DrawGrayTextBox(dial, which == rwDimRunCount ? rwRunCount : rwPracticeCount, static_cast<short>(which));
}
void DescriptionItem(DialogPtr dial, int16_t which) { DrawRunWindowStrings(dial, static_cast<short>(which)); }


}  // namespace

// Maps a mode to its count in RunWindowState and to its edit field. Either pointer may be null
// when it is not wanted. Mode 4 shares the count of run mode; for any other value nothing is
// written.
void FigureReferences(short mode, short** count, short* editBox) {
  if (mode == RW_PRACTICE_MODE) {
    if (count) *count = &RunWindowState.practiceCount;
    if (editBox) *editBox = rwPracticeCount;
  } else if (mode == RW_RUN_MODE || mode == 4) {
    if (count) *count = &RunWindowState.trialCount;
    if (editBox) *editBox = rwRunCount;
  }
}

// Reads the current mode's field into RunWindowState. `returnCount` may be null, and it is left
// alone when there is no window, so callers preset it.
void RWGetTrialCount(short* returnCount) {
  short* count = nullptr;
  short item = 0;
  CurrentCount(&count, &item);
  if (!count || !TheRunWindow) return;
  Str255 p;
  GetDItemText(TheRunWindow, item, p);
  char text[256];
  // p[0] is the length of the Pascal string, at most 255, so the text and its ending 0 fit the 256
  // bytes.
  std::memcpy(text, p + 1, p[0]);
  text[p[0]] = 0;
  if (EqualsIgnoringCase(text, "qor")) EasterEgg2();
  *count = CountFromText(text);
  if (returnCount) *returnCount = *count;
}

// The way back from RWGetTrialCount: puts the stored count of `mode` into its field.
void _rwSetTrialCount(short mode) {
  short* count = nullptr;
  short item = 0;
  FigureReferences(mode, &count, &item);
  if (!count || !TheRunWindow) return;
  Str255 p;
  GetDItemText(TheRunWindow, item, p);
  char text[256];
  std::memcpy(text, p + 1, p[0]);
  text[p[0]] = 0;
  // Compares values, not texts, so the field is left alone while the user types: "007" stays for 7
  // and an emptied field stays empty for 0. "99999" differs from the stored 32767 and is
  // rewritten.
  if (std::atoi(text) != *count) {
    SetFieldNumber(item, *count);
    if (mode == RunWindowState.mode && FrontWindow() == GetDialogWindow(TheRunWindow))
      SelectDialogItemText(TheRunWindow, item, 0, 32767);
  }
  // The dim items draw the edit fields' text, so both are marked for redrawing whenever a count
  // may have changed.
  Rect r;
  GetDItemRect(TheRunWindow, rwDimRunCount, &r);
  InvalWindowRect(GetDialogWindow(TheRunWindow), &r);
  GetDItemRect(TheRunWindow, rwDimPracticeCount, &r);
  InvalWindowRect(GetDialogWindow(TheRunWindow), &r);
}

void RWSetTrialCount() {
  _rwSetTrialCount(RW_RUN_MODE);
  _rwSetTrialCount(RW_PRACTICE_MODE);
}

// With `trialCountOverride` set, the window's counts are its own and are not written to the
// script.
void RWToEntry() {
  if (options.trialCountOverride) return;
  short* count = nullptr;
  CurrentCount(&count, nullptr);
  if (count) SetScriptCount(RunWindowState.mode == RW_PRACTICE_MODE, *count);
}

// With `mustReadScript` the count starts at 1 and a 0 from the script becomes 1, so the result is
// not 0. Without it, the present count is handed to GetScriptCount as it is.
void _entryToRW(short mode, short mustReadScript, VersionMarker** vm) {
  short* count = nullptr;
  FigureReferences(mode, &count, nullptr);
  if (!count) return;
  if (mustReadScript) *count = 1;
  GetScriptCount(mode == RW_PRACTICE_MODE, count, vm);
  if (mustReadScript && *count == 0) *count = 1;
}

// Reads the counts of both modes but answers only the current one. The answer is 0, with nothing
// read, while script reading is suspended or while the override is set and the caller does not
// insist.
short EntryToRW(short mustReadScript, VersionMarker** vm) {
  if ((options.trialCountOverride && !mustReadScript) || ScriptReadSuspended) return 0;
  _entryToRW(RW_RUN_MODE, mustReadScript, vm);
  _entryToRW(RW_PRACTICE_MODE, mustReadScript, vm);
  short* count = nullptr;
  CurrentCount(&count, nullptr);
  return count ? *count : 0;
}

// Answers 0 only for a word that is neither of the two modes; the mode then falls back to run, and
// the caller is expected to write it to the script. A missing attribute keeps the present mode and
// counts as fine.
short RWGetModeFlag(VersionMarker** vm) {
  if (ScriptReadSuspended) return 1;
  const char* word = QuietAttribTok(openedFor, ShellKw(__sgc_runm), vm);
  if (!word) return 1;
  if (EqualsIgnoringCase(word, ShellKw(__sgc_run))) {
    RunWindowState.mode = RW_RUN_MODE;
    return 1;
  }
  if (EqualsIgnoringCase(word, ShellKw(__sgc_prac))) {
    RunWindowState.mode = RW_PRACTICE_MODE;
    return 1;
  }
  RunWindowState.mode = RW_RUN_MODE;
  return 0;
}

// Changes the mode attribute only where the entry already has one; it does not add it. A null
// `entry` means `openedFor`.
void RWSetModeFlag(EntryRef* entry, short mode) {
  if (ScriptReadSuspended) return;
  EntryRef* target = entry ? entry : openedFor;
  const char* keyword = ShellKw(__sgc_runm);
  if (!target || !*keyword) return;
  bool has = false;
  {
    QuietReads quiet(kQuietAttribNotFound);
    has = LocateAttrib(target, keyword) != nullptr;
  }
  if (!has) return;
  char word[64];
  std::snprintf(word, sizeof word, "%s", ShellKw(mode == RW_PRACTICE_MODE ? __sgc_prac : __sgc_run));
  SetAttribTok(target, keyword, 0, word);
}

// Changes the controls only; the caller sets RunWindowState.mode. Each count has an edit field and
// a dim twin, and just one of the two is visible: the edit field for the chosen mode, the twin for
// the other.
void SelectRWMode(short newMode, short draw) {
  if (!TheRunWindow) return;
  SetDItemValue(TheRunWindow, rwRunMode, newMode == RW_RUN_MODE);
  SetDItemValue(TheRunWindow, rwPracticeMode, newMode == RW_PRACTICE_MODE);
  VisDItem(TheRunWindow, rwRunCount, newMode == RW_RUN_MODE);
  VisDItem(TheRunWindow, rwDimRunCount, newMode != RW_RUN_MODE);
  VisDItem(TheRunWindow, rwPracticeCount, newMode == RW_PRACTICE_MODE);
  VisDItem(TheRunWindow, rwDimPracticeCount, newMode != RW_PRACTICE_MODE);
  if (!draw) return;
  Rect area, corner;
  GetDItemRect(TheRunWindow, rwRunMode, &area);
  // The visible one of the pair gives the corner. A hidden item's rectangle lies 16384 further
  // right and would stretch the area across the window.
  GetDItemRect(TheRunWindow, ItemHidden(TheRunWindow, rwPracticeCount) ? rwDimPracticeCount : rwPracticeCount,
               &corner);
  area.top = static_cast<short>(area.top - 2);
  area.bottom = static_cast<short>(corner.bottom + 3);
  area.right = static_cast<short>(corner.right + 3);
  PortSwitch port(GetDialogWindow(TheRunWindow));
  BeginWindowRedraw(&area, 1);
  RgnHandle rgn = NewRgn();
  RectRgn(rgn, &area);
  UpdateDialog(TheRunWindow, rgn);
  DisposeRgn(rgn);
  EndWindowRedraw(1);
}

void DrawRunWindowStrings(DialogPtr dial, short) {
  if (!dial) return;
  PortSwitch port(GetDialogWindow(dial));
  Rect state, desc;
  GetDItemRect(dial, rwState, &state);
  GetDItemRect(dial, rwDescription, &desc);
  MoveTo(0, static_cast<short>(state.bottom + 1));
  DrawImage(300, static_cast<short>(state.bottom + 1), nullptr);
  // Splits the description once after each reread: "20 trials (2 blocks)" becomes "20 trials " and
  // "(2 blocks)". Without the flag a second drawing would find no bracket in the shortened text
  // and empty the second part.
  if (RWStrings.reread) {
    if (char* paren = std::strchr(RWStrings.countDesc, '(')) {
      std::snprintf(RWStrings.countSubDesc, sizeof RWStrings.countSubDesc, "%s", paren);
      *paren = 0;
    } else {
      RWStrings.countSubDesc[0] = 0;
    }
    RWStrings.reread = 0;
  }
  BeginWindowRedraw(&desc, 0);
  MoveTo(desc.left, static_cast<short>(desc.top + 13));
  DrawC(ConstantString(ZYM_SHELL_MESSAGES, __sgm_form_c, "Format: "));
  DrawC(RWStrings.format);
  MoveTo(desc.left, static_cast<short>(desc.top + 30));
  TextFont(0);
  TextSize(12);
  DrawC(RWStrings.countDesc);
  // The bracketed part goes on where the pen stopped, in smaller type; font 0 at 12 points is set
  // again for what follows.
  TextFont(3);
  TextSize(9);
  DrawC(RWStrings.countSubDesc);
  TextFont(0);
  TextSize(12);
  EndWindowRedraw(1);
  BeginWindowRedraw(&state, 0);
  MoveTo(static_cast<short>(state.left + 5), static_cast<short>(state.top + 13));
  DrawC(ConstantString(ZYM_SHELL_MESSAGES, __sgm_tottr, "Total trials: "));
  DrawNumber(RWStrings.actualCount);
  MoveTo(static_cast<short>(state.left + 5), static_cast<short>(state.top + 30));
  DrawC(ConstantString(ZYM_SHELL_MESSAGES, __sgm_tcomp, "Compiled: "));
  DrawNumber(IMS ? IMS->count : 0);
  MoveTo(static_cast<short>(state.left + 155), static_cast<short>(state.top + 30));
  DrawC(ConstantString(ZYM_SHELL_MESSAGES, __sgm_nextcol, "Next: "));
  DrawNumber(saveCurTrial);
  MoveTo(static_cast<short>(state.left + 5), static_cast<short>(state.top + 47));
  DrawC(RWStrings.midMsg);
  EndWindowRedraw(1);
}

// Brings mode, counts and descriptions in line with the script and gathers new markers on the way.
// The mode comes first because the current count and the total depend on it.
void RereadRunWindowStuff() {
  ReleaseVersionMarkers(&infovm);
  if (!RWGetModeFlag(&infovm)) {
    RWSetModeFlag(nullptr, RunWindowState.mode);
    // The mode word has just been written to the script, so markers taken before that are dropped
    // and gathered anew below.
    ReleaseVersionMarkers(&infovm);
  }
  EntryToRW(0, &infovm);
  RWSetTrialCount();
  char format[kFormatNameSize + 8] = "", mid[256] = "", count[256] = "";
  GetDescStrings(format, mid, count, &infovm);
  CopyCut(RWStrings.format, format, sizeof RWStrings.format);
  CopyCut(RWStrings.midMsg, mid, sizeof RWStrings.midMsg);
  CopyCut(RWStrings.countDesc, count, sizeof RWStrings.countDesc);
  RWStrings.reread = 1;
  // Draws the new descriptions before the trials are counted; the second call below adds the new
  // total.
  DrawRunWindowStrings(TheRunWindow, rwDescription);
  short* c = nullptr;
  CurrentCount(&c, nullptr);
  // CountTrials gets a pointer, so it is given a copy and cannot change the count kept in
  // RunWindowState.
  short copy = c ? *c : 0;
  RWStrings.actualCount = CountTrials(&copy, RunWindowState.mode == RW_PRACTICE_MODE, &infovm);
  DrawRunWindowStrings(TheRunWindow, rwDescription);
}

// Called regularly, and once by OpenRunWindow to fill the window first. An entry that is no longer
// valid closes the window, and the return is needed because nothing is left to update. Otherwise
// an opened experiment whose references fail is reset, and changed markers lead to a reread.
void RunWindowBackground(WindowPtr) {
  if (!TheRunWindow) return;
  if (!ValidRef(openedFor)) {
    CloseRunWindow(GetDialogWindow(TheRunWindow));
    return;
  }
  if (ExperimentOpened && !CheckScriptReferences()) RW_DoResetExp(nullptr);
  if (!infovm || !SameVersions(infovm)) RereadRunWindowStuff();
}

// A second call only brings the open window to the front. Each failure exit undoes what was done
// so far: DeinitIMSBuilder for the builder, and TrashRef for the entry once UntrashRef has been
// called.
void OpenRunWindow() {
  if (TheRunWindow) {
    SelectWindow(GetDialogWindow(TheRunWindow));
    return;
  }
  if (!InitIMSBuilder(0, 0)) return;
  openedFor = GetCurExpEntry(0);
  if (!openedFor) {
    DeinitIMSBuilder(0);
    return;
  }
  UntrashRef(openedFor);
  RW_DoResetExp(nullptr);
  DialogPtr dial = OpenADialog(kRunWindowDialog, 0);
  if (!dial) {
    TrashRef(openedFor);
    openedFor = nullptr;
    DeinitIMSBuilder(0);
    return;
  }
  // Set before the controls are filled, because helpers such as SelectRWMode and SetFieldNumber
  // work on this global.
  TheRunWindow = dial;
  rwProcs = WindowProcRec{};
  rwProcs.verify = kRunWindowDialog;
  rwProcs.autoEdit = 1;
  rwProcs.noPurgeSeg = 1;
  rwProcs.closeWithConfig = 1;
  rwProcs.UpdateProc = [](WindowPtr w) { DrawDialog(GetDialogFromWindow(w)); };
  rwProcs.EventProc = RunWindowEvent;
  rwProcs.text = reinterpret_cast<Handle>(GetDialogTextEditHandle(dial));
  rwProcs.CloseProc = CloseRunWindow;
  rwProcs.CommandHook = RunWindowCommand;
  rwProcs.NeedTimeProc = RunWindowBackground;
  rwProcs.EditProc = RunWindowEdit;
  // The saved state must be loaded before the boxes below are set from it.
  GetRWState();
  SetDItemProc(dial, rwDescription, DescriptionItem);
  SetDItemValue(dial, rwCheck, RunWindowState.checkMode != 0);
  EnableDItem(dial, rwLoadCheck, RunWindowState.checkMode != 0);
  EnableDItem(dial, rwForceCount, RunWindowState.checkMode == 0);
  SetDItemValue(dial, rwPrecompile, RunWindowState.precompile != 0);
  SetDItemValue(dial, rwAutoReset, RunWindowState.autoReset != 0);
  RunWindowBackground(GetDialogWindow(dial));
  SelectRWMode(RunWindowState.mode, 0);
  SelectCountText(RunWindowState.mode);
  EnableDItem(dial, rwReset, 0);
  RunWindowState.monitor = ReadMonitorValueFromScript(openedFor);
  EnableDItem(dial, rwStep, RunWindowState.monitor != 0);
  SetDItemValue(dial, rwMonitor, RunWindowState.monitor != 0);
  SetDItemValue(dial, rwStep, RunWindowState.step != 0);
  SetDItemValue(dial, rwShowEvents, RunWindowState.showEvents != 0);
  SetDItemValue(dial, rwShowStats, RunWindowState.showStats != 0);
  SetDItemValue(dial, rwLoadCheck, RunWindowState.loadCheckStims != 0);
  SetDItemValue(dial, rwForceCount, RunWindowState.forceCount != 0);
  SetDItemProc(dial, rwDimRunCount, DrawDimItem);
  SetDItemProc(dial, rwDimPracticeCount, DrawDimItem);
  SetDialogDefaultItem(dial, rwDimRunCount);
  // With 0 here, OpenTMMonitor below finds no trial and opens the monitor with a null one.
  saveCurTrial = 0;
  ShowWindow(GetDialogWindow(dial));
  RegisterWindow(GetDialogWindow(dial), &rwProcs);
  if (RunWindowState.monitor) OpenTMMonitor();
}

// Ignores its argument and closes the one run window. The experiment is reset while the entry and
// the window still exist, and the window is deregistered before its dialog goes. The globals end
// up null, so a later OpenRunWindow starts afresh.
short CloseRunWindow(WindowPtr) {
  RW_DoResetExp(nullptr);
  if (openedFor) TrashRef(openedFor);
  openedFor = nullptr;
  if (TheRunWindow) {
    DeinitIMSBuilder(0);
    PutRWState();
    CloseTMMonitor();
    WindowPtr w = GetDialogWindow(TheRunWindow);
    DeregisterWindow(w);
    CloseADialog(TheRunWindow, kRunWindowDialog);
  }
  TheRunWindow = nullptr;
  ReleaseVersionMarkers(&infovm);
  return 1;
}

namespace {

void ToggleItem(short item, short* field) {
  *field = !*field;
  SetDItemValue(TheRunWindow, item, *field != 0);
}
// ToggleItem for the settings that are stored in one byte instead of a short.
void ToggleFlag(short item, UInt8* field) {
  *field = static_cast<UInt8>(!*field);
  SetDItemValue(TheRunWindow, item, *field != 0);
}

}  // namespace

// One item hit of the run window.
short RunWindowHit(short hit) {
  // 0 means that the hit does not touch the mode; `typed` marks a hit in one of the count fields.
  short newMode = 0;
  bool typed = false;
  switch (hit) {
    case rwRun:
      PutRWState();
      RW_RunExp(1, CONSOLE_COUNT, 0, -1);
      break;
    case rwRunMode:
    // The item number itself becomes the mode, so the two radio items must keep the numbers of
    // RW_RUN_MODE and RW_PRACTICE_MODE.
    case rwPracticeMode: newMode = hit; break;
    case rwDimRunCount: newMode = RW_RUN_MODE; break;
    case rwDimPracticeCount: newMode = RW_PRACTICE_MODE; break;
    case rwRunCount:
    case rwPracticeCount: {
      newMode = hit == rwRunCount ? RW_RUN_MODE : RW_PRACTICE_MODE;
      short count = 0;
      RWGetTrialCount(&count);
      EnableDItem(TheRunWindow, rwRun, count > 0);
      RWToEntry();
      typed = true;
      break;
    }
    case rwCheck:
      ToggleItem(rwCheck, &RunWindowState.checkMode);
      // Load check goes with check mode and force count with its absence, so one of the two is
      // enabled at a time, as in OpenRunWindow.
      EnableDItem(TheRunWindow, rwLoadCheck, RunWindowState.checkMode != 0);
      EnableDItem(TheRunWindow, rwForceCount, RunWindowState.checkMode == 0);
      break;
    case rwPrecompile: ToggleItem(rwPrecompile, &RunWindowState.precompile); break;
    case rwAutoReset: ToggleItem(rwAutoReset, &RunWindowState.autoReset); break;
    case rwStep: ToggleItem(rwStep, &RunWindowState.step); break;
    case rwShowEvents: ToggleFlag(rwShowEvents, &RunWindowState.showEvents); break;
    case rwLoadCheck: ToggleFlag(rwLoadCheck, &RunWindowState.loadCheckStims); break;
    case rwShowStats: ToggleFlag(rwShowStats, &RunWindowState.showStats); break;
    case rwForceCount: ToggleFlag(rwForceCount, &RunWindowState.forceCount); break;
    case rwReset: RW_DoResetExp(nullptr); break;
    case rwMonitor:
      RunWindowState.monitor = !RunWindowState.monitor;
      EnableDItem(TheRunWindow, rwStep, RunWindowState.monitor != 0);
      if (RunWindowState.monitor) OpenTMMonitor();
      SetMonitorValueInScript(openedFor, RunWindowState.monitor);
      SetDItemValue(TheRunWindow, rwMonitor, RunWindowState.monitor != 0);
      if (!RunWindowState.monitor) CloseTMMonitor();
      break;
    case rwRange: DoRWa(); break;
    default: break;
  }
  // A run or a reset may have closed the window, and then there are no items left to set.
  if (!TheRunWindow) return 1;
  if (newMode) {
    if (newMode != RunWindowState.mode) {
      // The reset comes first, while RunWindowState still holds the mode the experiment was opened
      // in.
      RW_DoResetExp(nullptr);
      RunWindowState.mode = newMode;
      SelectRWMode(newMode, 1);
      // After typing, the insertion point stays where it is; selecting the whole count would make
      // the next key replace it.
      if (!typed) SelectCountText(newMode);
      RWSetModeFlag(nullptr, newMode);
    }
  }
  if (TheRunWindow) RereadRunWindowStuff();
  return 1;
}

// Answers 1 in every case. Hits above rwForceCount are dropped, so an item added with a higher
// number needs this limit raised.
short RunWindowEvent(WindowPtr window, EventRecord* event) {
  int16_t hit = 0;
  if (!SuperKeyFilter(window, event, &hit)) return 1;
  if (hit <= 0 || hit > rwForceCount) return 1;
  return RunWindowHit(hit);
}

// The high 16 bits of `command` must be 301 and the low 16 bits pick the edit: 19726341 is 301 *
// 65536 + 5, so it pastes. Anything else answers 0 and changes nothing. After an edit the count is
// read again, so that the Run button follows it.
short RunWindowCommand(short, WindowPtr, SInt32 command, EventRecord*) {
  if ((command >> 16) != 301 || !TheRunWindow) return 0;
  switch (command & 0xFFFF) {
    case 3: DialogCut(TheRunWindow); break;
    case 4: DialogCopy(TheRunWindow); break;
    case 5: DialogPaste(TheRunWindow); break;
    case 6: DialogDelete(TheRunWindow); break;
    default: return 0;
  }
  short count = 0;
  RWGetTrialCount(&count);
  EnableDItem(TheRunWindow, rwRun, count > 0);
  HiliteMenu(0);
  return 1;
}

// Acts only on a change made while one of the count fields has the focus. The new count goes to
// RunWindowState, then to the Run button, which needs a count above 0, and to the script.
void RunWindowEdit(WindowPtr, short code, intptr_t) {
  if (code != edit_Changed || !TheRunWindow) return;
  const short focus = GetDialogKeyboardFocusItem(TheRunWindow);
  if (focus != rwRunCount && focus != rwPracticeCount) return;
  short count = 0;
  RWGetTrialCount(&count);
  EnableDItem(TheRunWindow, rwRun, count > 0);
  RWToEntry();
}

void OpenTMMonitor() {
  TrialType* trial = nullptr;
  // The bounds test guards the index: with `saveCurTrial` 3 the trial at index 2 is taken, but a
  // list of two gives a null trial.
  if (saveCurTrial > 0 && IMS && saveCurTrial - 1 < IMS->count)
    trial = static_cast<TrialType*>(GetFromList(IMS, static_cast<SInt16>(saveCurTrial - 1)));
  MonitorManager(trial, initMonitor);
}

void CloseTMMonitor() { MonitorManager(nullptr, closeMonitor); }

// Brings the state and the boxes in line with a monitor that is gone. Step goes off too, since it
// is enabled only while the monitor is on. It may be called without a run window, so the items are
// tested for first.
void MonitorWasClosed() {
  RunWindowState.monitor = 0;
  RunWindowState.step = 0;
  if (TheRunWindow) {
    EnableDItem(TheRunWindow, rwStep, 0);
    SetDItemValue(TheRunWindow, rwMonitor, 0);
    SetDItemValue(TheRunWindow, rwStep, 0);
  }
  SetMonitorValueInScript(openedFor, 0);
}

// Ignores the entry and answers the present state, so the assignment in OpenRunWindow keeps the
// value that GetRWState left.
short ReadMonitorValueFromScript(EntryRef*) { return RunWindowState.monitor; }

// The monitor setting lives only in 'RWST'.
void SetMonitorValueInScript(EntryRef*, short) {}
