// The run's priority, timer slack and memory lock, and putting them back.
//
// Under the virtual clock nothing is set: a run on the test clock never
// sleeps for real, so at real-time priority it would hold a core. Builds
// with AddressSanitizer do not lock memory: its shadow reserves terabytes.
#include "platform/system/RunPriority.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/time/Clock.h"
#include "platform/time/Wait.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMayLockMemory = false;
#else
constexpr bool kMayLockMemory = true;
#endif

// The refusal is said once: a run of many batches asks again each time.
std::atomic<bool> refusalTold{false};

// The threads that serve runs; a thread leaves before it ends, under the
// lock, so a guard never touches one that has gone.
std::mutex servingMutex;
std::vector<pthread_t> serving;

bool StillServing(pthread_t thread) {
  for (pthread_t t : serving)
    if (pthread_equal(t, thread)) return true;
  return false;
}

// The guard that set this thread's run settings, while one lives.
thread_local const RunPriority* outermost = nullptr;

long RealTimeLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0) return 0;
  return limit.rlim_cur == RLIM_INFINITY ? -1 : static_cast<long>(limit.rlim_cur);
}

}  // namespace

int run_priority_test::ClampedPriority(long limit) {
  int wanted = std::min(kRunRealTimePriority, sched_get_priority_max(SCHED_FIFO));
  // A limit of 0 may still be passed over by a privileged process (the
  // kernel decides), so only a positive one lowers the request.
  if (limit > 0) wanted = static_cast<int>(std::min<long>(wanted, limit));
  return std::max(wanted, sched_get_priority_min(SCHED_FIFO));
}

RunPriority::RunPriority(bool realTime) {
  if (clock_test::IsVirtual()) return;
  // Within a run's guard (a batch inside a run) the run's settings hold:
  // an inner guard that put them back would unlock the run's memory.
  if (outermost) {
    realTime_ = outermost->realTime_;
    priority_ = outermost->priority_;
    locked_ = outermost->locked_;
    return;
  }
  outermost = this;
  active_ = true;
  savedSlack_ = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  if (kMayLockMemory) locked_ = mlockall(MCL_CURRENT | MCL_FUTURE) == 0;
  if (!realTime) return;

  savedPolicy_ = sched_getscheduler(0);
  sched_getparam(0, &savedParam_);
  sched_param param{};
  param.sched_priority = run_priority_test::ClampedPriority(RealTimeLimit());
  // A child the run starts does not inherit real-time priority.
  if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0) {
    realTime_ = true;
    priority_ = param.sched_priority;
    savedMargin_ = WaitSpinMargin();
    SetWaitSpinMargin(kRunSpinMarginMicros);
    std::lock_guard lock(servingMutex);
    raised_.reserve(serving.size());
    for (pthread_t t : serving) {
      Raised was{t, SCHED_OTHER, {}};
      if (pthread_getschedparam(t, &was.policy, &was.param) != 0) continue;
      if (pthread_setschedparam(t, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0) raised_.push_back(was);
    }
  } else if (!refusalTold.exchange(true)) {
    std::fprintf(stderr, "Mentova: real-time priority refused (%s); the run goes on at normal priority\n",
                 std::strerror(errno));
  }
}

RunPriority::~RunPriority() {
  if (!active_) return;
  outermost = nullptr;
  if (realTime_) {
    sched_setscheduler(0, savedPolicy_ < 0 ? SCHED_OTHER : savedPolicy_, &savedParam_);
    SetWaitSpinMargin(savedMargin_);
  }
  {
    std::lock_guard lock(servingMutex);
    for (const Raised& r : raised_)
      if (StillServing(r.thread)) pthread_setschedparam(r.thread, r.policy, &r.param);
  }
  if (locked_) munlockall();
  if (savedSlack_ > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(savedSlack_), 0UL, 0UL, 0UL);
}

ServesRuns::ServesRuns() {
  std::lock_guard lock(servingMutex);
  serving.push_back(pthread_self());
}

ServesRuns::~ServesRuns() {
  std::lock_guard lock(servingMutex);
  for (auto it = serving.begin(); it != serving.end(); ++it) {
    if (pthread_equal(*it, pthread_self())) {
      serving.erase(it);
      break;
    }
  }
}
