// The run's guard: it sets the timer slack, real-time priority within the
// user's limit, and puts both back; refused, it says so once and the run
// keeps its normal priority; on the virtual clock it sets nothing.
#include "platform/system/RunPriority.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/time/Clock.h"
#include "platform/time/Wait.h"

namespace {

int Policy() { return sched_getscheduler(0) & ~SCHED_RESET_ON_FORK; }
long Slack() { return prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0); }

// VmLck of /proc/self/status: how much of the process is locked in memory.
long LockedKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmLck:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

TEST(RunPriorityTest, ThePriorityAskedForStaysWithinTheRealTimeLimit) {
  const int top = std::min(kRunRealTimePriority, sched_get_priority_max(SCHED_FIFO));
  struct Case {
    long limit;
    int priority;
  };
  const Case cases[] = {{-1, top}, {0, top}, {1, 1}, {10, 10}, {top, top}, {top + 50, top}};
  for (const Case& c : cases) EXPECT_EQ(run_priority_test::ClampedPriority(c.limit), c.priority) << c.limit;
}

TEST(RunPriorityTest, ARunGetsTheLeastSlackAndRealTimePriorityAndGivesThemBack) {
  const int policy = Policy();
  const long slack = Slack();
  {
    RunPriority run;
    // The kernel reports no slack at all for a real-time thread.
    EXPECT_LE(Slack(), 1);
    if (run.realTime()) {
      EXPECT_EQ(Policy(), SCHED_FIFO);
      sched_param param{};
      sched_getparam(0, &param);
      EXPECT_EQ(param.sched_priority, run.priority());
      EXPECT_NE(sched_getscheduler(0) & SCHED_RESET_ON_FORK, 0) << "children of the run start at normal priority";
      EXPECT_EQ(WaitSpinMargin(), kRunSpinMarginMicros);
    } else {
      EXPECT_EQ(Policy(), policy);
      EXPECT_EQ(WaitSpinMargin(), kWaitSpinMarginMicros) << "a spin at normal priority costs the thread its turn";
    }
  }
  EXPECT_EQ(Policy(), policy);
  EXPECT_EQ(Slack(), slack);
  EXPECT_EQ(WaitSpinMargin(), kWaitSpinMarginMicros);
}

// The presenter and the input readers stamp what the run records: a run
// raises them with its own thread and gives them back their priority.
TEST(RunPriorityTest, ThreadsThatServeRunsAreRaisedWithTheRunAndPutBack) {
  std::mutex mutex;
  std::condition_variable changed;
  bool serving = false, done = false;
  std::thread presenter([&] {
    ServesRuns serves;
    std::unique_lock lock(mutex);
    serving = true;
    changed.notify_all();
    changed.wait(lock, [&] { return done; });
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return serving; });
  }
  auto policyOf = [&] {
    int policy = -1;
    sched_param param{};
    pthread_getschedparam(presenter.native_handle(), &policy, &param);
    return policy & ~SCHED_RESET_ON_FORK;
  };
  const int before = policyOf();
  {
    RunPriority run;
    if (run.realTime()) EXPECT_EQ(policyOf(), SCHED_FIFO);
    else EXPECT_EQ(policyOf(), before);
  }
  EXPECT_EQ(policyOf(), before);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  changed.notify_all();
  presenter.join();
}

// Trials built one at a time run in batches of one inside the run's own
// guard: a batch's guard must leave the run's settings in place.
TEST(RunPriorityTest, AGuardWithinARunsGuardLeavesTheRunsSettingsInPlace) {
  const int policy = Policy();
  {
    RunPriority run;
    const int during = Policy();
    {
      RunPriority batch(false);
      EXPECT_EQ(batch.realTime(), run.realTime()) << "it reports the run's settings";
      EXPECT_EQ(batch.locked(), run.locked());
    }
    EXPECT_EQ(Policy(), during);
    EXPECT_LE(Slack(), 1);
    if (run.locked()) {
      EXPECT_GT(LockedKilobytes(), 0) << "the batch's end left the run's memory locked";
    }
    if (run.realTime()) {
      EXPECT_EQ(WaitSpinMargin(), kRunSpinMarginMicros);
    }
  }
  EXPECT_EQ(Policy(), policy);
}

TEST(RunPriorityTest, OnTheVirtualClockNothingIsSet) {
  clock_test::UseVirtualClock();
  const long slack = Slack();
  {
    RunPriority run;
    EXPECT_FALSE(run.realTime());
    EXPECT_FALSE(run.locked());
    EXPECT_EQ(Slack(), slack);
    EXPECT_EQ(Policy(), SCHED_OTHER);
  }
  clock_test::UseRealClock();
}

// As a user without a real-time allowance: one line on standard error for
// two batches, normal priority, and the slack still set.
TEST(RunPriorityTest, ARefusalIsOneLineOnStandardErrorAndTheRunGoesOnAtNormalPriority) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], STDERR_FILENO);
    close(out[0]);
    rlimit none{0, 0};
    setrlimit(RLIMIT_RTPRIO, &none);
    if (getuid() == 0 && setuid(65534) != 0) _exit(3);
    int code = 0;
    for (int batch = 0; batch < 2; ++batch) {
      RunPriority run;
      if (run.realTime()) code |= 1;
      if (Slack() != 1) code |= 2;
      if (Policy() != SCHED_OTHER) code |= 4;
    }
    _exit(code);
  }
  close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(text.find("real-time priority refused"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

}  // namespace
