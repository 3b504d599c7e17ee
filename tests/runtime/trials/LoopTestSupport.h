// Running trials in the tests: the trial fixture with the experiment clock
// at 0 on a millisecond boundary, a loop turn that advances the virtual
// clock by a step the test sets (and runs what the test wants at each
// turn), and output fakes "Out" and "Out2" whose 'Oply' reports the clock
// as the onset (or a fixed time, a late time, or nothing) and whose
// 'Oclr' reports the clock, each logged with the time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TrialTestSupport.h"
#include "runtime/trials/TrialLoop.h"

namespace loop_test {

struct Settings {
  UInt64 stepMicros = 100;
  int turns = 0;
  std::function<void()> during;  // at every turn, after the step
  SInt32 fixedOnset = -1;        // the onset 'Oply' reports, -1 for the clock
  SInt32 late = 0;               // added to the clock's onset
  bool silent = false;           // 'Oply' reports no onset
};
inline Settings& S() {
  static Settings settings;
  return settings;
}

// A trial that never ends on its own is quit after this many turns.
constexpr int kTurnLimit = 2000000;

inline SInt32 Clock() { return static_cast<SInt32>(GetMillisecs()); }

inline void Turn() {
  if (++S().turns > kTurnLimit) {
    QuitTrial(0, nullptr, 0, 0);
    return;
  }
  clock_test::AdvanceMicroseconds(S().stepMicros);
  if (S().during) S().during();
}

template <int N>
void Play(OPlayParams* p) {
  device_test::Note(device_test::Output(N).tag,
                    "Oply " + std::to_string(p->duration) + " at " + std::to_string(Clock()));
  if (S().silent) return;
  *p->onset = S().fixedOnset >= 0 ? S().fixedOnset : Clock() + S().late;
}
template <int N>
void Clear(OClearParams* p) {
  device_test::Note(device_test::Output(N).tag, "Oclr at " + std::to_string(Clock()));
  *p->time = Clock();
}

template <int N>
void UseClockRows() {
  for (CodeFuncPair& row : Module(N).rows) {
    if (row.msgCode == 'Oply') row.Func = device_test::P(Play<N>);
    if (row.msgCode == 'Oclr') row.Func = device_test::P(Clear<N>);
  }
}

}  // namespace loop_test

class LoopTest : public TrialTest {
 protected:
  void SetUp() override {
    TrialTest::SetUp();
    loop_test::S() = {};
    loop_test::UseClockRows<4>();
    loop_test::UseClockRows<5>();
    trialTurnHook = loop_test::Turn;
    SetMillisecs(0);
    numTrialEndActions = 0;
    trialEndActions = nullptr;
  }
  void TearDown() override {
    trialTurnHook = nullptr;
    loop_test::S() = {};
    TrialTest::TearDown();
  }

  // Opens and builds one trial with its output devices initialised.
  void OpenTrial(const std::vector<Slot>& entries) {
    Open(entries);
    ASSERT_TRUE(Build(1)) << (Texts().empty() ? "" : Texts().back());
    InitODEVs();
    device_test::Log().clear();
  }
  // Runs the trial at position 0 from start time `start`; false when the
  // run was cancelled. `*end` gets the loop's time.
  static bool Run(SInt32 start = 0, SInt32* end = nullptr) {
    SInt32 t = start;
    tr = 0;
    const bool done = Completes([&] { run_trial(0, &t); });
    if (end) *end = t;
    return done;
  }
  // Puts the trial back as prepared, with the clock at 0.
  static void Again() {
    init_IMS(0);
    SetMillisecs(0);
    loop_test::S().turns = 0;
    device_test::Log().clear();
  }
  // The log of device `tag` lines that begin with `prefix`.
  static std::vector<std::string> Lines(const std::string& tag, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : LogOf(tag))
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  // The position in the shared log of the first line `tag what...`, or -1.
  static int Position(const std::string& line) {
    const auto& log = device_test::Log();
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind(line, 0) == 0) return static_cast<int>(i);
    return -1;
  }
  static SInt32 FirstMask() { return device_test::Input(1).masks.begin()->second; }
};
