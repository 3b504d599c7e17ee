// The program as the end-to-end tests start it (see EndToEnd_test.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/events/InputDriver.h"
#include "platform/time/Clock.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/trials/TrialLoop.h"
#include "shell/ShellFixture.h"
#include "shell/events/AppleEvents.h"
#include "shell/events/EventLoop.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/startup/SettingsFile.h"
#include "shell/startup/Startup.h"

// Virtual key codes the tests press: A, L and R.
constexpr UInt8 kKeyA = 0, kKeyL = 37, kKeyR = 15;

// The program as it starts: its resources, settings, modules and events
// from other programs; the trial loop moves the virtual clock 100 us a
// turn, as time passes while a real loop spins.
struct EndToEnd : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    shell_test::ResetStartup();
    SettingsRes = FileRec{};
    SetDefaultPrefFile();
    SettingsResource = SetUpSettingsResource(&SettingsRes, MakePreferenceFile);
    ASSERT_GT(SettingsResource, 0);
    HomeResource = SettingsResource;
    MentovaInit();
    ReadAvailableQorExtensions();
    InstallAEProcs();
    // The splash has its own tests; here it counts as shown.
    s_bSplashIsShown = 1;
    trialTurnHook = [] { clock_test::AdvanceMicroseconds(100); };
  }
  void TearDown() override {
    trialTurnHook = nullptr;
    CloseScriptOrProject(0);
    shell_test::ResetStartup();
    ShellTest::TearDown();
  }
  // Moves the virtual clock to a retrace of the simulated 60 Hz display
  // (every 50 ms is one), so that a run started now shows its stimuli at
  // the same frames whatever the clock read before.
  static void AlignToRetrace() {
    const UInt64 now = MicrosecondsNow();
    clock_test::AdvanceMicroseconds((now / 50'000 + 1) * 50'000 - now);
  }
  // The lines of a file of the application's folder, split at CRs.
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    std::string line;
    for (char c : ReadFile(appDir + "/" + name)) {
      if (c == '\r') {
        lines.push_back(line);
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }
};

