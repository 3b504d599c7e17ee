/*
 * Drives the request manager through its life: requests are built around a Job, added, served by
 * the manager's own thread after RM_Run, and then collected or found deleted. The fixture makes a
 * fresh manager for each test and stops it before deleting it. The serving thread reports through
 * globals under g_mutex, which the tests read by polling or after waiting for a request's result.
 * The two flags given to make() decide who unlists and who deletes a request, and so which
 * pointers a test may still touch once the thread runs.
 */
#include "foundations/system/RequestManager.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "RequestStress.h"

namespace {

// A data block whose Process routine records which job ran, on what thread
// policy, and answers the job's result.
struct Job {
  sGenericData data;
  int tag;
  int result;
  // The counter lives in the fixture, since the job itself is gone by the time a test reads it.
  std::atomic<int>* deletes;
};

// Guards the globals below, which the serving thread writes while the test thread reads them.
std::mutex g_mutex;
std::vector<int> g_order;
std::vector<int> g_wakes;
int g_policy = -1;
int g_priority = -1;

// Runs on the serving thread, so the policy and priority it records are that thread's own. The
// answer sets the final status: 0 gives _REQ_DONE, while 3 or 5 gives _REQ_FAILED.
int processJob(pGenericData d) {
  auto job = static_cast<Job*>(d->PrivateData);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_order.push_back(job->tag);
  sched_param param{};
  pthread_getschedparam(pthread_self(), &g_policy, &param);
  g_priority = param.sched_priority;
  return job->result;
}

void deleteJob(pGenericData d) {
  auto job = static_cast<Job*>(d->PrivateData);
  // Counts first, because the pointer to the counter is freed with the job.
  ++*job->deletes;
  delete job;
}

void observeWake(pRequestManager, int served) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A wake that served nothing is left out, so g_wakes holds batch sizes alone.
  if (served > 0) g_wakes.push_back(served);
}

// Polls for up to ten seconds. The predicate runs with g_mutex held and so must not lock it again;
// the lock is dropped before each sleep, or the serving thread could not record its progress.
template <typename Pred>
bool waitFor(Pred pred) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (pred()) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct RequestManagerTest : ::testing::Test {
  pRequestManager rm = nullptr;
  std::atomic<int> deletes{0};

  void SetUp() override {
    g_order.clear();
    g_wakes.clear();
    rm = RM_New();
    ASSERT_NE(rm, nullptr);
    request_manager_test::SetWakeObserver(observeWake);
  }
  void TearDown() override {
    // The stop has to come first, because RM_Delete answers -1 while the manager runs. Stopping
    // twice is harmless, so tests may stop it themselves.
    RM_Stop(rm);
    EXPECT_EQ(RM_Delete(rm), 0);
    request_manager_test::SetWakeObserver(nullptr);
  }

  // Builds a request whose data block points back at its Job. selfRemove true leaves the request
  // listed for the owner to take out, false lets the serving thread unlist it; selfDelete true
  // leaves deletion to the owner, false gives it to the thread.
  pRequest make(int tag, int result = 0, Boolean selfRemove = true, Boolean selfDelete = true,
                bool accessible = true) {
    auto job = new Job{{}, tag, result, &deletes};
    job->data = {job, nullptr, processJob, deleteJob};
    pRequest req = Req_New();
    Req_SetData(req, &job->data);
    Req_SetSelfRemove(req, selfRemove);
    Req_SetSelfDelete(req, selfDelete);
    // The flag of a new request starts at 0, and the manager passes such a request over until it
    // is set.
    if (accessible) {
      Req_LockGetAccess(req, nullptr);
      Req_SetAccessUnlock(req, true);
    }
    return req;
  }

  // Waits as the owner does, then reads the stored status.
  static eRequestStatus result(pRequest req) {
    // The wait returns with the request locked, hence the unlock after the status is read. The
    // request must be one the owner deletes, or it could vanish during the wait.
    eRequestStatus status = _REQ_TO_DO;
    EXPECT_EQ(Req_LockWaitResult(req, &status), 0);
    Req_Unlock(req);
    return status;
  }
};

// All 25 requests are queued before the thread starts, so the batches are predictable: with a step
// of 10 the wakes serve 10, 10 and then the remaining 5.
TEST_F(RequestManagerTest, ServingStepLimitsOneWake) {
  RM_SetServingStep(rm, 10);
  std::vector<pRequest> reqs;
  for (int i = 0; i < 25; ++i) {
    reqs.push_back(make(i));
    ASSERT_EQ(RM_AddRequest(rm, reqs.back(), nullptr), 0);
  }
  EXPECT_EQ(rm->RequestToProcess, 25);
  ASSERT_EQ(RM_Run(rm), 0);
  ASSERT_TRUE(waitFor([] { return g_order.size() == 25; }));
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_EQ(g_wakes, (std::vector<int>{10, 10, 5}));
    for (int i = 0; i < 25; ++i) EXPECT_EQ(g_order[static_cast<size_t>(i)], i) << "served in id order";
  }
  for (pRequest req : reqs) {
    EXPECT_EQ(result(req), _REQ_DONE);
    // The last argument 1 takes the request off the list as it is returned; 0 looks it up and
    // leaves it listed.
    EXPECT_EQ(RM_GetRequest(rm, req->ID, 1), req);
    Req_Delete(req);
  }
  EXPECT_EQ(rm->RequestToProcess, 0);
}

TEST_F(RequestManagerTest, StepOfZeroOrLessMeansAll) {
  for (int step : {0, -7}) {
    ASSERT_EQ(RM_SetServingStep(rm, step), 0);
    EXPECT_EQ(rm->ServingStep, -1) << step;
  }
  EXPECT_EQ(RM_SetServingStep(nullptr, 3), -1);
}

TEST_F(RequestManagerTest, DeleteWhileRunningRefusesAndKeepsEverything) {
  // An inaccessible request is passed over, so it stays listed and pending.
  pRequest owned = make(1, 0, false, false, false);
  tRequestID id = 0;
  ASSERT_EQ(RM_AddRequest(rm, owned, &id), 0);
  ASSERT_EQ(RM_Run(rm), 0);
  EXPECT_EQ(RM_Delete(rm), -1);
  EXPECT_EQ(RM_GetRequest(rm, id, 0), owned);
  EXPECT_EQ(deletes.load(), 0);
  ASSERT_EQ(RM_Stop(rm), 0);
  EXPECT_EQ(RM_Delete(rm), 0);
  EXPECT_EQ(deletes.load(), 1) << "the manager deletes the requests it owns";
  // Gives TearDown a live manager to stop and delete, as the first one is gone.
  rm = RM_New();
  EXPECT_EQ(RM_Delete(nullptr), 0);
}

TEST_F(RequestManagerTest, OwnerKeptRequestsStayListedWithTheirResult) {
  pRequest done = make(1, 0);
  pRequest failed = make(2, 5);
  tRequestID doneID = 0, failedID = 0;
  ASSERT_EQ(RM_AddRequest(rm, done, &doneID), 0);
  ASSERT_EQ(RM_AddRequest(rm, failed, &failedID), 0);
  ASSERT_EQ(RM_Run(rm), 0);
  EXPECT_EQ(result(done), _REQ_DONE);
  EXPECT_EQ(result(failed), _REQ_FAILED);
  EXPECT_EQ(RM_GetRequest(rm, doneID, 0), done);
  EXPECT_EQ(RM_GetRequest(rm, failedID, 0), failed);
  // Serving locks a request and hands it back with its flag set again, so the owner can still lock
  // it.
  Boolean accessible = 0;
  Req_LockGetAccess(failed, &accessible);
  EXPECT_EQ(accessible, 1);
  Req_Unlock(failed);
  for (pRequest req : {done, failed}) {
    ASSERT_EQ(RM_GetRequest(rm, req->ID, 1), req);
    EXPECT_EQ(RM_GetRequest(rm, req->ID, 0), nullptr);
    Req_Delete(req);
  }
  EXPECT_EQ(deletes.load(), 2);
}

// An accessible flag alone must not end the wait: the owner blocks while the request is merely
// queued, and gets the status stored after processing.
TEST_F(RequestManagerTest, OwnerWaitingBeforeTheRequestIsTakenGetsTheFinalStatus) {
  pRequest req = make(1, 3);
  ASSERT_EQ(RM_AddRequest(rm, req, nullptr), 0);
  std::atomic<int> got{-1};
  std::thread owner([&] {
    eRequestStatus status = _REQ_TO_DO;
    Req_LockWaitResult(req, &status);
    Req_Unlock(req);
    got = status;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(got.load(), -1) << "still queued, though accessible";
  ASSERT_EQ(RM_Run(rm), 0);
  owner.join();
  EXPECT_EQ(got.load(), _REQ_FAILED);
  EXPECT_EQ(Req_LockWaitResult(nullptr, nullptr), -1);
  RM_GetRequest(rm, req->ID, 1);
  Req_Delete(req);
}

TEST_F(RequestManagerTest, ThreadRemovesAndDeletesWhatItOwns) {
  pRequest kept = make(1, 0, false, true);
  // After RM_Run this pointer may be freed at any moment, so the test follows it through its id
  // and the delete count.
  pRequest dropped = make(2, 0, false, false);
  tRequestID keptID = 0, droppedID = 0;
  ASSERT_EQ(RM_AddRequest(rm, kept, &keptID), 0);
  ASSERT_EQ(RM_AddRequest(rm, dropped, &droppedID), 0);
  ASSERT_EQ(RM_Run(rm), 0);
  EXPECT_EQ(result(kept), _REQ_DONE);
  // The one deletion is that of dropped; kept is unlisted by the thread but stays valid until the
  // owner deletes it.
  ASSERT_TRUE(waitFor([this] { return deletes.load() == 1; }));
  EXPECT_EQ(RM_GetRequest(rm, keptID, 0), nullptr);
  EXPECT_EQ(RM_GetRequest(rm, droppedID, 0), nullptr);
  EXPECT_EQ(rm->RequestList.count, 0);
  Req_Delete(kept);
}

// Priorities order as if read as signed 16-bit numbers, lowest first: 32768 counts as -32768,
// 40000 as -25536 and 65535 as -1, then come the two zeros in id order, and 5 is last. By tag that
// is 4, 2, 6, 1, 5, 3.
TEST_F(RequestManagerTest, HighPrioritiesSortBeforeZeroThenIdOrder) {
  const struct {
    int tag;
    tRequestPriority priority;
  } cases[] = {{1, 0}, {2, 40000}, {3, 5}, {4, 32768}, {5, 0}, {6, 65535}};
  std::vector<pRequest> reqs;
  for (const auto& c : cases) {
    reqs.push_back(make(c.tag));
    reqs.back()->Priority = c.priority;
    ASSERT_EQ(RM_AddRequest(rm, reqs.back(), nullptr), 0);
  }
  ASSERT_EQ(RM_Run(rm), 0);
  ASSERT_TRUE(waitFor([] { return g_order.size() == 6; }));
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_EQ(g_order, (std::vector<int>{4, 2, 6, 1, 5, 3}));
  }
  for (pRequest req : reqs) {
    result(req);
    RM_GetRequest(rm, req->ID, 1);
    Req_Delete(req);
  }
}

TEST_F(RequestManagerTest, AddRefusesWhatItCouldNotServeSoundly) {
  // Left listed but deleted by the thread, it would leave the list pointing at freed memory. The
  // refusal keeps its status and its ownership with the caller, who deletes it below.
  pRequest dangling = make(1, 0, true, false);
  EXPECT_EQ(RM_AddRequest(rm, dangling, nullptr), -1) << "listed but deleted by the thread";
  EXPECT_EQ(dangling->Status, _REQ_TO_DO);

  pRequest twice = make(2);
  tRequestID first = 0, second = 0;
  ASSERT_EQ(RM_AddRequest(rm, twice, &first), 0);
  // A second add must change nothing: the out argument, the id, the pending count and the list
  // stay as the first add left them.
  EXPECT_EQ(RM_AddRequest(rm, twice, &second), -1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(twice->ID, first);
  EXPECT_EQ(rm->RequestToProcess, 1);
  EXPECT_EQ(rm->RequestList.count, 1);

  EXPECT_EQ(RM_AddRequest(nullptr, twice, nullptr), -1);
  EXPECT_EQ(RM_AddRequest(rm, nullptr, nullptr), -1);
  EXPECT_EQ(RM_GetRequest(nullptr, first, 0), nullptr);

  // Taking a pending request out no longer counts it as pending.
  EXPECT_EQ(RM_GetRequest(rm, first, 1), twice);
  EXPECT_EQ(rm->RequestToProcess, 0);
  Req_Delete(twice);
  Req_Delete(dangling);
}

TEST_F(RequestManagerTest, IdsSkipZeroAndIdsStillListed) {
  // The next id is 65535; the counter then wraps to 0, which is skipped, so b gets 1.
  rm->RequestCounter = 65534;
  pRequest a = make(1), b = make(2), c = make(3);
  tRequestID ida = 0, idb = 0, idc = 0;
  ASSERT_EQ(RM_AddRequest(rm, a, &ida), 0);
  ASSERT_EQ(RM_AddRequest(rm, b, &idb), 0);
  EXPECT_EQ(ida, 65535);
  EXPECT_EQ(idb, 1) << "0 is the id of a fresh request";
  // Forces a clash: the next candidate, 1, still belongs to b, so c gets 2.
  rm->RequestCounter = 0;
  ASSERT_EQ(RM_AddRequest(rm, c, &idc), 0);
  EXPECT_EQ(idc, 2) << "1 is still listed";
  EXPECT_EQ(c->ID, idc);
  EXPECT_EQ(c->Status, _REQ_PENDING);
  for (pRequest req : {a, b, c}) {
    RM_GetRequest(rm, req->ID, 1);
    Req_Delete(req);
  }
}

TEST_F(RequestManagerTest, RunAndStopAreIdempotent) {
  EXPECT_EQ(RM_Stop(rm), 0) << "stopped already";
  ASSERT_EQ(RM_Run(rm), 0);
  EXPECT_EQ(RM_Run(rm), 0);
  EXPECT_EQ(rm->Status, _RM_RUNNING);
  EXPECT_EQ(RM_Stop(rm), 0);
  EXPECT_EQ(rm->Status, _RM_STOPPED);
  EXPECT_EQ(RM_Run(nullptr), -1);
  EXPECT_EQ(RM_Stop(nullptr), -1);
}

// Whether real-time scheduling is granted depends on the rights of the process, so both outcomes
// pass. In either case the policy must be applied to the serving thread and not to the caller.
TEST_F(RequestManagerTest, ServingThreadRunsRealTimeAtTheHighestAllowedPriorityOrNormal) {
  int callerPolicy = -1;
  sched_param before{};
  pthread_getschedparam(pthread_self(), &callerPolicy, &before);
  pRequest req = make(1);
  ASSERT_EQ(RM_AddRequest(rm, req, nullptr), 0);
  ASSERT_EQ(RM_Run(rm), 0);
  // Once the result is in, processJob has run for this request, so g_policy no longer holds a
  // value from an earlier test.
  result(req);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_policy == SCHED_FIFO) {
      EXPECT_EQ(g_priority, sched_get_priority_max(SCHED_FIFO)) << "100 is clamped to the range";
    } else {
      EXPECT_EQ(g_policy, SCHED_OTHER) << "refused: normal priority";
    }
  }
  int callerAfter = -1;
  sched_param after{};
  pthread_getschedparam(pthread_self(), &callerAfter, &after);
  EXPECT_EQ(callerAfter, callerPolicy) << "the calling thread keeps its policy";
  EXPECT_EQ(after.sched_priority, before.sched_priority);
  RM_GetRequest(rm, req->ID, 1);
  Req_Delete(req);
}

TEST(RequestManagerStressTest, EveryRequestServedOnce) {
  request_manager_test::SetWakeObserver(nullptr);
  // Each run serves 4 x 300 = 1200 requests; -1 sets no limit per wake, while 1 and 7 force many
  // small batches.
  for (int step : {-1, 1, 7}) EXPECT_EQ(RunRequestStress(4, 300, step), "") << "step " << step;
}

}  // namespace
