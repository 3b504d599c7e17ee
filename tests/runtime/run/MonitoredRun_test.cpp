// A monitored run: the event and variable monitors come up with the
// trials and stay in front of the experiment window, which the output
// device opens as the trials come up, until the trials close.
#include <algorithm>
#include <vector>

#include "RunTestSupport.h"
#include "runtime/monitors/MonitorManager.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "runtime/monitors/RunTimeWindows.h"

namespace {

class MonitoredRun : public ExperimentRun {
 protected:
  void SetUp() override {
    ExperimentRun::SetUp();
    // "Out" opens the experiment window at its initialisation, as the
    // screen device does.
    answer = Module(4).onMessage;
    Module(4).onMessage = [this](SInt32 msg, void* data) {
      if (msg == 'Oini') {
        SetupExpWindow(reinterpret_cast<Ptr>(-1));
        InitExpWindow(1);
      }
      answer(msg, data);
    };
  }
  void TearDown() override {
    Module(4).onMessage = answer;
    MonitorManager(nullptr, closeMonitor);
    CloseExpWindow();
    ShutDownExpWindow();
    screen_test::ResetExperimentWindow();
    screen_test::ForgetRunTimeWindows();
    ExperimentRun::TearDown();
  }

  // The windows from the front.
  static std::vector<WindowPtr> Order() {
    std::vector<WindowPtr> order;
    for (WindowPtr w = FrontWindow(); w; w = GetNextWindow(w)) order.push_back(w);
    return order;
  }
  static bool Before(const std::vector<WindowPtr>& order, WindowPtr a, WindowPtr b) {
    auto at = [&](WindowPtr w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    return at(a) < at(b);
  }
  static bool KeptInFront(WindowPtr w) { return RunTimeWindowList && IsInList(RunTimeWindowList, &w) >= 0; }

  std::function<void(SInt32, void*)> answer;
};

TEST_F(MonitoredRun, TheMonitorsStayInFrontOfTheExperimentWindowWhileTrialsRun) {
  Start("");
  VelmarEnv.trialMode = MONITOR_EVENTS;
  std::vector<std::vector<WindowPtr>> seen;
  loop_test::S().during = [&] {
    if (seen.size() < 3) seen.push_back(Order());
  };
  EXPECT_EQ(Run(1, 2), 2) << ::testing::PrintToString(Texts());
  ASSERT_EQ(event_monitor_active, 1);
  ASSERT_EQ(var_monitor_active, 1);
  ASSERT_NE(ExperimentWindow.window, nullptr);
  ASSERT_FALSE(seen.empty());
  for (const auto& order : seen) {
    EXPECT_TRUE(Before(order, event_monitor_window, ExperimentWindow.window));
    EXPECT_TRUE(Before(order, var_monitor_window, ExperimentWindow.window));
  }
  // Closed trials give the monitors back as ordinary windows.
  EXPECT_FALSE(KeptInFront(event_monitor_window));
  EXPECT_FALSE(KeptInFront(var_monitor_window));
}

TEST_F(MonitoredRun, AnUnmonitoredRunOpensNoMonitor) {
  Start("");
  EXPECT_EQ(Run(1, 1), 1);
  EXPECT_EQ(event_monitor_active, 0);
  EXPECT_EQ(var_monitor_active, 0);
  EXPECT_EQ(FrontWindow(), ExperimentWindow.window);
}

}  // namespace
