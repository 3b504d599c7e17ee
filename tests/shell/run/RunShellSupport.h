// The shell's run tests: the run-time's whole-run fixture (the testing
// builder "Tester", fake devices, the virtual clock, the application's
// resources) with the script's experiment "Exp" current but not opened, a
// home resource file for 'RWST', and a builder that keeps the script's
// counts and, asked for a count, gives the one it was handed.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/run/RunTestSupport.h"
#include "script/model/QuietReads.h"
#include "shell/console/Console.h"
#include "shell/run/RunWindow.h"
#include "shell/run/StartingRuns.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/OpenDialogs.h"

namespace run_shell_test {

// The script's counts as the builder keeps them (0: the script has none)
// and the counts written to it, oldest first.
struct ScriptCounts {
  SInt16 run = 0, practice = 0;
  std::vector<std::pair<char, SInt16>> writes;
  int asks = 0;           // 'BCNT' calls
  int asksDuringRun = 0;  // those made while a run was on
};
inline ScriptCounts& Counts() {
  static ScriptCounts c;
  return c;
}

inline QORXArg ScriptCountRun(QORXArg value, QORXArg) {
  if (Counts().run) *reinterpret_cast<SInt16*>(value) = Counts().run;
  return 0;
}
inline QORXArg ScriptCountPractice(QORXArg value, QORXArg) {
  if (Counts().practice) *reinterpret_cast<SInt16*>(value) = Counts().practice;
  return 0;
}
inline QORXArg SetCountRun(QORXArg value, QORXArg) {
  Counts().run = *reinterpret_cast<SInt16*>(value);
  Counts().writes.push_back({'R', Counts().run});
  return 0;
}
inline QORXArg SetCountPractice(QORXArg value, QORXArg) {
  Counts().practice = *reinterpret_cast<SInt16*>(value);
  Counts().writes.push_back({'P', Counts().practice});
  return 0;
}
inline QORXArg Describe(QORXArg info, QORXArg count, QORXArg) {
  std::strcpy(reinterpret_cast<char*>(info), "two events");
  std::strcpy(reinterpret_cast<char*>(count), "As given (or the script's)");
  return 0;
}
// The count handed in, else 4.
inline SInt16 GivenCount(SInt16* requested, SInt16, VersionMarker**) {
  ++Counts().asks;
  if (currentlyBuilding) ++Counts().asksDuringRun;
  return requested && *requested > 0 ? *requested : 4;
}

}  // namespace run_shell_test

class RunShellTest : public ExperimentRun {
 protected:
  void SetUp() override {
    ExperimentRun::SetUp();
    for (CodeFuncPair& row : Module(0).rows)
      if (row.msgCode == 'BCNT') row.Func = builder_test::P(run_shell_test::GivenCount);
    Module(0).rows.push_back({'BSCR', builder_test::P(run_shell_test::ScriptCountRun)});
    Module(0).rows.push_back({'BSCP', builder_test::P(run_shell_test::ScriptCountPractice)});
    Module(0).rows.push_back({'BCSR', builder_test::P(run_shell_test::SetCountRun)});
    Module(0).rows.push_back({'BCSP', builder_test::P(run_shell_test::SetCountPractice)});
    Module(0).rows.push_back({'BDEF', builder_test::P(run_shell_test::Describe)});
    run_shell_test::Counts() = {};
    RunWindowState = RunWindowData{};
    saveCurTrial = 0;
    ExperimentOpened = 0;
    VelmarEnv.trialMode = 0;
    std::string templ = (std::filesystem::temp_directory_path() / "runshell_XXXXXX").string();
    root = mkdtemp(templ.data());
    homePath = root + "/Home";
    CreateResFilePath(homePath.c_str());
    HomeResource = OpenResFilePath(homePath.c_str(), fsRdWrPerm);
    ASSERT_GT(HomeResource, 0);
    loadedState = script_loaded;
  }
  void TearDown() override {
    if (TheRunWindow) CloseRunWindow(GetDialogWindow(TheRunWindow));
    if (ExperimentOpened) RW_DoResetExp(nullptr);
    if (BannerWindowPtr) NewCloseBanner();
    if (HomeResource > 0) CloseResFile(HomeResource);
    HomeResource = -1;
    loadedState = none_loaded;
    options.trialCountOverride = 0;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    ExperimentRun::TearDown();
  }

  // The script: "Exp" with the builder, timer and input device and these
  // attributes, then `entries`.
  void Load(const std::string& attrs, const std::vector<std::string>& entries = run_test::kPlainTrial) {
    lines = {"Exp::\r Format: Tester\r Timer: Macintosh\r InputDevices: Keys\r DataFilters: Tally\r" + attrs};
    lines.insert(lines.end(), entries.begin(), entries.end());
    std::vector<Slot> slots;
    for (const std::string& s : lines) slots.emplace_back(s.c_str());
    Script(slots, "Exp");
  }

  static std::string Kw(short slot) { return ConstantString(ZYM_SHELL_KEYWORDS, slot, "?"); }
  static EntryRef* Exp() { return GetCurExpEntry(-1); }
  static std::string ItemText(DialogPtr d, short item) {
    Str255 p;
    GetDItemText(d, item, p);
    return std::string(reinterpret_cast<char*>(p + 1), p[0]);
  }
  static void SetItemText(DialogPtr d, short item, const std::string& text) {
    Str255 p;
    c2pstrcpy(p, text.c_str());
    SetDItemText(d, item, p);
  }
  static short Value(DialogPtr d, short item) {
    ControlHandle c = reinterpret_cast<ControlHandle>(GetDItemCtl(d, item));
    return c ? GetControlValue(c) : -1;
  }
  // The first token of attribute `keyword` of "Exp", "" when none.
  static std::string Attr(const std::string& keyword) {
    QuietReads quiet(kQuietAttribNotFound);
    const char* t = GetAttribTok(Exp(), keyword.c_str(), 0);
    return t ? t : "";
  }
  // Trials built since the log was cleared.
  static int Built() { return Count("build "); }

  std::string root, homePath;

 private:
  std::vector<std::string> lines;
};
