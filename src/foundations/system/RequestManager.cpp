// Requests and the request manager: the sorted queue, adding and finding
// requests, and the serving thread.
#include "foundations/system/RequestManager.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/memory/Memory.h"

namespace {

// Queues requests by priority and serves them on one background thread per manager. Adding a
// request gives it an id, puts it in its sorted place and posts a semaphore; the thread wakes,
// takes pending requests from the front, runs their data's procedure, and then hands each back to
// its owner or deletes it. The list mutex guards the list and the pending count, and a request's
// own lock guards its hand-over. Where both are held, the list mutex is taken first. A manager
// must be stopped before it can be deleted.
constexpr int32_t kListStep = 10;
constexpr int kWantedPriority = 100;
constexpr long kWaitNanoseconds = 1000000;  // 1 ms poll of the stop flag

std::atomic<void (*)(pRequestManager, int)> g_wakeObserver{nullptr};

// The file name from src/ on, for the lines written to standard error.
const char* sourceName() {
  const char* path = __FILE__;
  const char* from = std::strstr(path, "src/");
  return from ? from + 4 : path;
}

void lockFailure(int line) {
  std::fprintf(stderr, "%s(%d) _ProcessPendingRequest(): lock failure\n", sourceName(), line);
}

eRequestManagerStatus loadStatus(pRequestManager pRM) {
  // The field is a plain enum that the serving thread reads without a mutex while another thread
  // stops it, hence the atomic access.
  return std::atomic_ref<eRequestManagerStatus>(pRM->Status).load();
}

void storeStatus(pRequestManager pRM, eRequestManagerStatus s) {
  std::atomic_ref<eRequestManagerStatus>(pRM->Status).store(s);
}

// Queue order: lower priority first, as signed 16-bit numbers; then lower id.
int _requestCmpProc(pRequest one, pRequest two) {
  // A priority stored as 0xFFFF counts as -1 and is served before 0.
  auto p1 = static_cast<int16_t>(one->Priority);
  auto p2 = static_cast<int16_t>(two->Priority);
  if (p1 != p2) return p1 < p2 ? -1 : 1;
  if (one->ID != two->ID) return one->ID < two->ID ? -1 : 1;
  return 0;
}

int32_t listIndexOf(const sRequestList& list, pRequest req) {
  for (int32_t i = 0; i < list.count; ++i)
    if (list.items[i] == req) return i;
  return -1;
}

bool idInUse(const sRequestList& list, tRequestID id) {
  for (int32_t i = 0; i < list.count; ++i)
    if (list.items[i]->ID == id) return true;
  return false;
}

// Inserts req at its place in the serving order; false when the list
// cannot grow (it is then unchanged).
bool listInsertSorted(sRequestList& list, pRequest req) {
  if (list.count == list.capacity) {
    int32_t slots = list.capacity + kListStep;
    auto fresh = reinterpret_cast<pRequest*>(NewPtrSys(static_cast<Size>(slots * sizeof(pRequest))));
    // The old array is released only after the new one exists, so a failed allocation leaves the
    // list usable.
    if (!fresh) return false;
    if (list.count > 0) std::memcpy(fresh, list.items, static_cast<size_t>(list.count) * sizeof(pRequest));
    DisposePtr(reinterpret_cast<Ptr>(list.items));
    list.items = fresh;
    list.capacity = slots;
  }
  // Searches from the back: with priorities 1, 5, 5, 9 listed, a new 5 with a higher id stops at
  // index 3, and only the 9 moves up.
  int32_t at = list.count;
  while (at > 0 && _requestCmpProc(req, list.items[at - 1]) < 0) --at;
  std::memmove(list.items + at + 1, list.items + at, static_cast<size_t>(list.count - at) * sizeof(pRequest));
  list.items[at] = req;
  ++list.count;
  return true;
}

void listRemoveAt(sRequestList& list, int32_t at) {
  std::memmove(list.items + at, list.items + at + 1, static_cast<size_t>(list.count - at - 1) * sizeof(pRequest));
  --list.count;
}

// The next id after the last one given that no listed request carries; 0,
// the id of a fresh request, is never given. False when every id is taken.
bool nextRequestID(pRequestManager pRM, tRequestID* id) {
  tRequestID candidate = pRM->RequestCounter;
  // Starting from the counter, this tries each id from 1 to 65535 once; after 65535 comes 1.
  for (int tries = 0; tries < 65535; ++tries) {
    candidate = static_cast<tRequestID>(candidate == 65535 ? 1 : candidate + 1);
    if (!idInUse(pRM->RequestList, candidate)) {
      *id = candidate;
      return true;
    }
  }
  return false;
}

// Asks for first-in-first-out real-time scheduling for the calling (serving)
// thread, at the wanted priority clamped to the system's range; where the
// system refuses, the thread keeps its normal priority.
void setServingPriority() {
  int low = sched_get_priority_min(SCHED_FIFO);
  int high = sched_get_priority_max(SCHED_FIFO);
  sched_param param{};
  // On Linux, where the range is 1 to 99, the wanted 100 becomes 99.
  param.sched_priority = kWantedPriority < low ? low : kWantedPriority > high ? high : kWantedPriority;
  int err = (low < 0 || high < 0) ? EINVAL : pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  if (err != 0) {
    // The refusal is reported once per process, however many managers are run.
    static std::once_flag once;
    std::call_once(once, [err] {
      std::fprintf(stderr, "%s(%d) request manager: real-time scheduling refused (%s); serving at normal priority\n",
                   sourceName(), __LINE__, std::strerror(err));
    });
  }
}

// One wake: serves up to ServingStep pending, accessible requests from the
// front of the queue. Answers the number taken.
int _ProcessPendingRequest(pRequestManager pRM) {
  if (pthread_mutex_lock(&pRM->RequestListMutex) != 0) {
    lockFailure(__LINE__);
    return 0;
  }
  bool listLocked = true;
  // A budget of -1 never counts down and so sets no limit. With a step of 3 and five pending
  // requests, this wake takes three, and the other two are left to later wakes.
  int32_t budget = pRM->ServingStep;
  int served = 0;
  int32_t at = 0;
  sRequestList& list = pRM->RequestList;
  while (listLocked && loadStatus(pRM) == _RM_RUNNING && at < list.count && pRM->RequestToProcess > 0 &&
         budget != 0) {
    pRequest req = list.items[at];
    Boolean accessible = false;
    if (Req_LockGetAccess(req, &accessible) != 0) {
      lockFailure(__LINE__);
      ++at;
      continue;
    }
    // A request that is not yet accessible, or not pending, keeps its place in the list, and the
    // scan goes on behind it.
    if (!accessible || req->Status != _REQ_PENDING) {
      Req_Unlock(req);
      ++at;
      continue;
    }
    // Copied under the request's lock, because the lock is released while the data's procedure
    // runs.
    pGenericData data = req->Data;
    Boolean selfRemove = req->SelfRemove;
    Boolean selfDelete = req->SelfDelete;
    req->Status = _REQ_PROCESSING;
    // With the flag false, anyone waiting for access or for the result keeps waiting until the
    // procedure is done.
    Req_SetAccessUnlock(req, false);
    ++served;
    if (budget > 0) --budget;
    // When no pending request is left, this one is the last of the wake, whatever the step allows.
    if (--pRM->RequestToProcess == 0) budget = 0;
    // The last request of a wake is processed without the list mutex, so
    // producers are not held up by it.
    if (budget == 0) {
      pthread_mutex_unlock(&pRM->RequestListMutex);
      listLocked = false;
    }

    eRequestStatus result = _REQ_DONE;
    // A request without data or without a procedure counts as done; any nonzero answer marks it
    // failed.
    if (data && data->Process && data->Process(data) != 0) result = _REQ_FAILED;

    bool unlisted = selfRemove;
    if (!selfRemove) {
      // If the mutex cannot be taken back, the request stays listed and is therefore not deleted
      // below.
      if (!listLocked && pthread_mutex_lock(&pRM->RequestListMutex) != 0) {
        lockFailure(__LINE__);
      } else {
        listLocked = true;
        // Others may have changed the list while the mutex was free: take
        // out this very request, wherever it now stands.
        int32_t where = listIndexOf(list, req);
        if (where >= 0) listRemoveAt(list, where);
        unlisted = true;
        if (budget == 0) {
          pthread_mutex_unlock(&pRM->RequestListMutex);
          listLocked = false;
        }
      }
    } else {
      // Its owner takes this request out of the list, so the scan steps over it.
      ++at;
    }

    // A request that the server deletes never gets a final status, so nobody may wait for its
    // result.
    if (!selfDelete) {
      // A request still listed is kept rather than left dangling.
      if (unlisted) Req_Delete(req);
    } else if (Req_LockGetAccess(req, nullptr) != 0) {
      lockFailure(__LINE__);
    } else {
      // The status is set before the flag turns true, both under the lock, so a waiter sees them
      // together. After the unlock the owner may delete the request, and it is not touched again.
      req->Status = result;
      Req_SetAccessUnlock(req, true);
    }
  }
  if (listLocked) pthread_mutex_unlock(&pRM->RequestListMutex);
  if (auto observer = g_wakeObserver.load()) observer(pRM, served);
  return served;
}

void* _RequestProcThread(void* arg) {
  auto pRM = static_cast<pRequestManager>(arg);
  setServingPriority();
  while (loadStatus(pRM) == _RM_RUNNING) {
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_nsec += kWaitNanoseconds;
    // Keeps the nanoseconds below one second: 999500000 + 1000000 becomes 500000 in the next
    // second.
    if (until.tv_nsec >= 1000000000L) {
      until.tv_nsec -= 1000000000L;
      ++until.tv_sec;
    }
    // A time-out or an interruption goes back to the test of the status, so a stop is noticed
    // within about a millisecond when idle.
    if (sem_clockwait(&pRM->PendingRequests, CLOCK_MONOTONIC, &until) != 0) continue;
    int oldState = 0;
    // A cancellation in the middle of serving would leave the list mutex or a request's lock held.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &oldState);
    _ProcessPendingRequest(pRM);
    pthread_setcancelstate(oldState, nullptr);
  }
  return nullptr;
}

}  // namespace

// ---- Requests

pRequest Req_New() {
  auto req = reinterpret_cast<pRequest>(NewPtrSysClear(sizeof(sRequest)));
  if (!req) return nullptr;
  req->AccessMng = AccessManager_New();
  if (!req->AccessMng) {
    DisposePtr(reinterpret_cast<Ptr>(req));
    return nullptr;
  }
  req->Status = _REQ_TO_DO;
  // By default the owner both takes the request out of the list and deletes it; the server does
  // neither.
  req->SelfRemove = true;
  req->SelfDelete = true;
  return req;
}

pRequest Req_Duplicate(pRequest req) {
  if (!req) return nullptr;
  auto copy = reinterpret_cast<pRequest>(NewPtrSysClear(sizeof(sRequest)));
  if (!copy) return nullptr;
  // Data without a duplicating procedure is not shared: the copy's data stays null. The copy also
  // gets a lock of its own, whose flag starts false.
  if (req->Data && req->Data->Duplicate) {
    copy->Data = req->Data->Duplicate(req->Data);
    if (!copy->Data) {
      DisposePtr(reinterpret_cast<Ptr>(copy));
      return nullptr;
    }
  }
  copy->ID = req->ID;
  copy->Priority = req->Priority;
  copy->Status = req->Status;
  copy->SelfRemove = req->SelfRemove;
  copy->SelfDelete = req->SelfDelete;
  copy->AccessMng = AccessManager_New();
  if (!copy->AccessMng) {
    if (copy->Data && copy->Data->Delete) copy->Data->Delete(copy->Data);
    DisposePtr(reinterpret_cast<Ptr>(copy));
    return nullptr;
  }
  return copy;
}

// Deletes the data along with the request but does not look at any list, so the request must have
// been taken out first.
void Req_Delete(pRequest req) {
  if (!req) return;
  if (req->Data && req->Data->Delete) req->Data->Delete(req->Data);
  AccessManager_Delete(req->AccessMng);
  DisposePtr(reinterpret_cast<Ptr>(req));
}

// Earlier data is replaced without being deleted. No lock is taken here, nor in the other plain
// setters and getters.
int Req_SetData(pRequest req, pGenericData data) {
  if (!req) return -1;
  req->Data = data;
  return 0;
}

int Req_GetData(pRequest req, pGenericData* data) {
  if (!req || !data) return -1;
  *data = req->Data;
  return 0;
}

int Req_GetPriority(pRequest req, tRequestPriority* priority) {
  if (!req || !priority) return -1;
  *priority = req->Priority;
  return 0;
}

int Req_SetStatus(pRequest req, eRequestStatus status) {
  if (!req) return -1;
  req->Status = status;
  return 0;
}

int Req_GetStatus(pRequest req, eRequestStatus* status) {
  if (!req || !status) return -1;
  *status = req->Status;
  return 0;
}

int Req_SetID(pRequest req, tRequestID id) {
  if (!req) return -1;
  req->ID = id;
  return 0;
}

int Req_GetID(pRequest req, tRequestID* id) {
  if (!req || !id) return -1;
  *id = req->ID;
  return 0;
}

int Req_SetSelfRemove(pRequest req, Boolean selfRemove) {
  if (!req) return -1;
  req->SelfRemove = selfRemove;
  return 0;
}

int Req_GetSelfRemove(pRequest req, Boolean* selfRemove) {
  if (!req || !selfRemove) return -1;
  *selfRemove = req->SelfRemove;
  return 0;
}

int Req_SetSelfDelete(pRequest req, Boolean selfDelete) {
  if (!req) return -1;
  req->SelfDelete = selfDelete;
  return 0;
}

int Req_GetSelfDelete(pRequest req, Boolean* selfDelete) {
  if (!req || !selfDelete) return -1;
  *selfDelete = req->SelfDelete;
  return 0;
}

int Req_LockGetAccess(pRequest req, Boolean* accessible) {
  return req ? AccessManager_LockGet(req->AccessMng, accessible) : -1;
}

int Req_SetAccessUnlock(pRequest req, Boolean accessible) {
  return req ? AccessManager_SetUnlock(req->AccessMng, accessible) : -1;
}

int Req_LockWaitAccess(pRequest req, Boolean accessible) {
  return req ? AccessManager_LockWait(req->AccessMng, accessible) : -1;
}

int Req_Unlock(pRequest req) { return req ? AccessManager_Unlock(req->AccessMng) : -1; }

// On 0 the request is still locked and the caller must unlock it; on any other answer it is not.
// The flag alone is not enough to wait for, since it is also true for a request that is pending
// and not yet taken.
int Req_LockWaitResult(pRequest req, eRequestStatus* status) {
  if (!req || !req->AccessMng) return -1;
  pAccessManager am = req->AccessMng;
  if (pthread_mutex_lock(&am->Accessible_Mutex) != 0) return 1;
  // Both hand-overs of the serving thread broadcast, so the wait sees the
  // final status however early it starts.
  while (!am->Accessible || (req->Status != _REQ_DONE && req->Status != _REQ_FAILED)) {
    if (pthread_cond_wait(&am->Accessible_Cond, &am->Accessible_Mutex) != 0) {
      pthread_mutex_unlock(&am->Accessible_Mutex);
      return 1;
    }
  }
  if (status) *status = req->Status;
  return 0;
}

// ---- The request manager

pRequestManager RM_New() {
  auto pRM = reinterpret_cast<pRequestManager>(NewPtrSysClear(sizeof(sRequestManager)));
  if (!pRM) return nullptr;
  if (pthread_mutex_init(&pRM->RequestListMutex, nullptr) != 0) {
    DisposePtr(reinterpret_cast<Ptr>(pRM));
    return nullptr;
  }
  if (sem_init(&pRM->PendingRequests, 0, 0) != 0) {
    pthread_mutex_destroy(&pRM->RequestListMutex);
    DisposePtr(reinterpret_cast<Ptr>(pRM));
    return nullptr;
  }
  pRM->Status = _RM_STOPPED;
  pRM->ServingStep = -1;
  return pRM;
}

int RM_Delete(pRequestManager pRM) {
  if (!pRM) return 0;
  if (loadStatus(pRM) == _RM_RUNNING) return -1;
  sRequestList& list = pRM->RequestList;
  // Requests whose owner deletes them are left alone; they outlive the manager.
  for (int32_t i = 0; i < list.count; ++i)
    if (!list.items[i]->SelfDelete) Req_Delete(list.items[i]);
  DisposePtr(reinterpret_cast<Ptr>(list.items));
  pthread_mutex_destroy(&pRM->RequestListMutex);
  sem_destroy(&pRM->PendingRequests);
  DisposePtr(reinterpret_cast<Ptr>(pRM));
  return 0;
}

int RM_SetServingStep(pRequestManager pRM, int32_t step) {
  if (!pRM) return -1;
  if (pthread_mutex_lock(&pRM->RequestListMutex) != 0) return -1;
  // Zero and negative steps all mean no limit. A wake already under way keeps the budget it
  // started with.
  pRM->ServingStep = step <= 0 ? -1 : step;
  pthread_mutex_unlock(&pRM->RequestListMutex);
  return 0;
}

int RM_Run(pRequestManager pRM) {
  if (!pRM) return -1;
  if (loadStatus(pRM) == _RM_RUNNING) return 0;
  // Set before the thread exists, because its loop tests the status first and would end at once if
  // it still read stopped.
  storeStatus(pRM, _RM_RUNNING);
  if (pthread_create(&pRM->ReqProcThreadId, nullptr, _RequestProcThread, pRM) != 0) {
    storeStatus(pRM, _RM_STOPPED);
    return 1;
  }
  return 0;
}

int RM_Stop(pRequestManager pRM) {
  if (!pRM) return -1;
  if (loadStatus(pRM) != _RM_RUNNING) return 0;
  // The serving thread cannot wait for its own end.
  if (pthread_equal(pthread_self(), pRM->ReqProcThreadId)) return -1;
  storeStatus(pRM, _RM_STOPPED);
  // Waits for a procedure in progress to finish. Requests not yet taken stay in the list.
  pthread_join(pRM->ReqProcThreadId, nullptr);
  return 0;
}

int RM_AddRequest(pRequestManager pRM, pRequest pReq, tRequestID* RID) {
  if (!pRM || !pReq) return -1;
  // The server would delete such a request while the list still pointed to it.
  if (pReq->SelfRemove && !pReq->SelfDelete) return -1;
  if (pthread_mutex_lock(&pRM->RequestListMutex) != 0) return -1;
  sRequestList& list = pRM->RequestList;
  tRequestID id = 0;
  if (listIndexOf(list, pReq) >= 0 || !nextRequestID(pRM, &id)) {
    pthread_mutex_unlock(&pRM->RequestListMutex);
    return -1;
  }
  // The id is given before the request takes its place, so it sorts after
  // the listed requests of its priority.
  tRequestID oldID = pReq->ID;
  pReq->ID = id;
  if (!listInsertSorted(list, pReq)) {
    // A failed add leaves the request with the id it came with.
    pReq->ID = oldID;
    pthread_mutex_unlock(&pRM->RequestListMutex);
    return -1;
  }
  pRM->RequestCounter = id;
  ++pRM->RequestToProcess;
  if (Req_LockGetAccess(pReq, nullptr) == 0) {
    pReq->Status = _REQ_PENDING;
    Req_Unlock(pReq);
  } else {
    pReq->Status = _REQ_PENDING;
  }
  // Written before the mutex is released: from then on the request may be served and even deleted,
  // so nothing below touches it.
  if (RID) *RID = id;
  pthread_mutex_unlock(&pRM->RequestListMutex);
  // One post is made per request, although a wake may serve several; a later wake that finds
  // nothing pending simply ends.
  sem_post(&pRM->PendingRequests);
  return 0;
}

// Without `remove` the request stays listed and may be served, or deleted by the server, at any
// time after the return. With it, the caller takes over the request.
pRequest RM_GetRequest(pRequestManager pRM, tRequestID RID, int remove) {
  if (!pRM) return nullptr;
  if (pthread_mutex_lock(&pRM->RequestListMutex) != 0) return nullptr;
  sRequestList& list = pRM->RequestList;
  pRequest found = nullptr;
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.items[i]->ID != RID) continue;
    found = list.items[i];
    if (remove) {
      listRemoveAt(list, i);
      bool pending = true;
      if (Req_LockGetAccess(found, nullptr) == 0) {
        pending = found->Status == _REQ_PENDING;
        Req_Unlock(found);
      }
      // Only pending requests are counted; one already taken was subtracted when its serving
      // began.
      if (pending && pRM->RequestToProcess > 0) --pRM->RequestToProcess;
    }
    break;
  }
  pthread_mutex_unlock(&pRM->RequestListMutex);
  return found;
}

namespace request_manager_test {
// The observer runs on the serving thread at the end of a wake, after the list mutex is released;
// null turns it off.
void SetWakeObserver(void (*observer)(pRequestManager, int)) { g_wakeObserver.store(observer); }
}  // namespace request_manager_test
