// The request-manager stress run: see RequestStress.h.
#include "RequestStress.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "foundations/system/RequestManager.h"

namespace {

struct Work {
  sGenericData data;
  std::atomic<int>* served;  // one counter per request, owned by the run
  std::atomic<int>* deleted;
  // Returned by the process routine, so a non-zero value makes the request end as _REQ_FAILED.
  int fail;
};

int processWork(pGenericData d) {
  auto w = static_cast<Work*>(d->PrivateData);
  w->served->fetch_add(1);
  return w->fail;
}

void deleteWork(pGenericData d) {
  auto w = static_cast<Work*>(d->PrivateData);
  // The counter belongs to the run and outlives the block, so a second deletion would show up as a
  // count of 2.
  w->deleted->fetch_add(1);
  delete w;
}

// The three flag combinations the manager accepts.
struct Kind {
  Boolean selfRemove, selfDelete;
};
// The fourth pair, true and false, is missing because RM_AddRequest refuses a request that stays
// listed after the thread has deleted it.
constexpr Kind kKinds[] = {{true, true}, {false, true}, {false, false}};

}  // namespace

// Starts the manager first, so that adding and serving overlap, then checks the per-request
// counters once the producers have finished and the thread has stopped. Problems are gathered as
// text, because the run does not depend on a test framework.
std::string RunRequestStress(int producers, int requestsPerProducer, int servingStep) {
  const int total = producers * requestsPerProducer;
  std::unique_ptr<std::atomic<int>[]> served(new std::atomic<int>[total]);
  std::unique_ptr<std::atomic<int>[]> deleted(new std::atomic<int>[total]);
  // new[] leaves the atomics without a set value, so they are zeroed before a thread can count on
  // them.
  for (int i = 0; i < total; ++i) served[i] = deleted[i] = 0;
  std::atomic<int> failures{0};

  pRequestManager rm = RM_New();
  if (!rm) return "RM_New failed";
  RM_SetServingStep(rm, servingStep);
  if (RM_Run(rm) != 0) return "RM_Run failed";

  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p) {
    threads.emplace_back([&, p] {
      for (int k = 0; k < requestsPerProducer; ++k) {
        // Gives each request its own counters and picks its traits. With 300 per producer, p = 2
        // and k = 5 give index 605: kind 2 (605 % 3), priority 40000 (divisible by 5) and no
        // failure (605 % 7 is 3).
        int index = p * requestsPerProducer + k;
        const Kind kind = kKinds[index % 3];
        auto w = new Work{{}, &served[index], &deleted[index], index % 7 == 0};
        w->data = {w, nullptr, processWork, deleteWork};
        pRequest req = Req_New();
        Req_SetData(req, &w->data);
        req->Priority = static_cast<tRequestPriority>(index % 5 == 0 ? 40000 : index % 3);
        Req_SetSelfRemove(req, kind.selfRemove);
        Req_SetSelfDelete(req, kind.selfDelete);
        // The flag is set before the add; an inaccessible request would be passed over and its
        // owner would wait for ever.
        Req_LockGetAccess(req, nullptr);
        Req_SetAccessUnlock(req, true);
        tRequestID id = 0;
        if (RM_AddRequest(rm, req, &id) != 0) {
          failures.fetch_add(1);
          Req_Delete(req);
          continue;
        }
        // From here on the thread may already have freed both req and w, so neither is touched
        // again for this kind.
        if (!kind.selfDelete) continue;  // the serving thread deletes it
        eRequestStatus status = _REQ_TO_DO;
        Req_LockWaitResult(req, &status);
        Req_Unlock(req);
        // w is still valid, since its block is freed through the Req_Delete below.
        if (status != (w->fail ? _REQ_FAILED : _REQ_DONE)) failures.fetch_add(1);
        // Requests of the other owner-deleted kind are unlisted by the thread, so there is nothing
        // to take out for them.
        if (kind.selfRemove && RM_GetRequest(rm, id, 1) != req) failures.fetch_add(1);
        Req_Delete(req);
      }
    });
  }
  for (auto& t : threads) t.join();

  // Requests the serving thread deletes may still be in its hands.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto allDeleted = [&] {
    for (int i = 0; i < total; ++i)
      if (deleted[i].load() != 1) return false;
    return true;
  };
  while (!allDeleted() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // With the thread stopped, the manager's list and pending count can be read without racing it.
  RM_Stop(rm);

  std::string problems;
  if (failures.load()) problems += std::to_string(failures.load()) + " owner failures; ";
  for (int i = 0; i < total; ++i) {
    if (served[i].load() != 1)
      problems += "request " + std::to_string(i) + " served " + std::to_string(served[i].load()) + " times; ";
    if (deleted[i].load() != 1)
      problems += "request " + std::to_string(i) + " deleted " + std::to_string(deleted[i].load()) + " times; ";
  }
  if (rm->RequestList.count != 0) problems += "requests left listed; ";
  if (rm->RequestToProcess != 0) problems += "pending count left over; ";
  RM_Delete(rm);
  return problems;
}
