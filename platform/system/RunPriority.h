// What a run asks of the machine while it lasts: the least timer slack,
// its memory locked where permitted, and real-time scheduling for the
// thread that runs the trials, with the wider spin margin of its waits
// (platform/time/Wait.h) while it has that priority; all are put back when
// it ends.
//
// Without them a sleep wakes up to a scheduler's slack late, a page of the
// run can be paged out and fault back in the middle of a trial, and under
// load the run's thread waits behind every other runnable task. The
// priority is clamped to the user's real-time limit (RLIMIT_RTPRIO); when
// the system refuses it the run goes on at normal priority after one line
// on standard error (once per process).
#pragma once

#include <pthread.h>
#include <sched.h>

#include <vector>

#include "platform/base/Types.h"

// The real-time priority a run asks for, before clamping.
constexpr int kRunRealTimePriority = 80;

// The settings for the calling thread, and real-time priority for the
// threads that serve runs (below), while the guard lives. A guard made
// while another lives in the thread changes nothing and reports the
// outer one's settings.
class RunPriority {
 public:
  // `realTime` false: the slack and the lock only, as a run goes on when
  // real-time priority is refused (the timing benchmark's normal priority).
  explicit RunPriority(bool realTime = true);
  ~RunPriority();
  RunPriority(const RunPriority&) = delete;
  RunPriority& operator=(const RunPriority&) = delete;

  // Whether the thread got SCHED_FIFO, and at which priority.
  bool realTime() const { return realTime_; }
  int priority() const { return realTime_ ? priority_ : 0; }
  // Whether the process's memory was locked.
  bool locked() const { return locked_; }

 private:
  bool active_ = false;
  bool realTime_ = false;
  bool locked_ = false;
  int priority_ = 0;
  int savedPolicy_ = SCHED_OTHER;
  sched_param savedParam_{};
  int savedSlack_ = -1;
  UInt64 savedMargin_ = 0;
  // The serving threads raised with the run's, as they were before.
  struct Raised {
    pthread_t thread;
    int policy;
    sched_param param;
  };
  std::vector<Raised> raised_;
};

// A thread whose lateness is the run's own (the presenter that stamps each
// frame's presentation, the readers that stamp input on arrival) serves
// runs while this lives in it: a run raises it to the run's priority with
// the run's thread and puts it back after. Without that, under load the
// stamps wait behind every other task although the run itself does not.
class ServesRuns {
 public:
  ServesRuns();
  ~ServesRuns();
  ServesRuns(const ServesRuns&) = delete;
  ServesRuns& operator=(const ServesRuns&) = delete;
};

namespace run_priority_test {
// The priority a guard asks for under a real-time limit of `limit` (the
// soft RLIMIT_RTPRIO; RLIM_INFINITY as -1): the run's priority within
// what the system's SCHED_FIFO range and the limit allow, 0 for none.
int ClampedPriority(long limit);
}  // namespace run_priority_test
