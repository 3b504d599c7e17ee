// Requests and the request manager of the device modules: units of work
// with their own data routines, status and access lock, kept in a queue
// sorted by priority and id and served by one real-time thread of the
// manager's own, woken by a counting semaphore.
//
// The calls answer 0 for success, 1 when a thread call failed and -1 for a
// missing object or out-argument (or a request the manager refuses).
//
// Lock protocol: the owner makes a request accessible before adding it
// (Req_LockGetAccess, then Req_SetAccessUnlock(true)); the serving thread
// takes only accessible requests and makes them inaccessible while it works;
// an owner waits for the result with Req_LockWaitResult, which returns
// locked, and unlocks. (Req_LockWaitAccess(true) alone returns at once while
// the request still waits in the queue, as it is accessible then too.) Lock order: the manager's list mutex, then a request's
// lock. All but the last `Process` call of a wake run with the list mutex
// held, so a `Process` routine must not call the manager.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <cstdint>

#include "foundations/system/AccessManager.h"

struct sGenericData;
using pGenericData = sGenericData*;

// The work's own data block, made and owned by the user of the queue; any
// routine may be null.
struct sGenericData {
  void* PrivateData;
  pGenericData (*Duplicate)(pGenericData data);  // a new block or null
  int (*Process)(pGenericData data);             // 0 success, else failure
  void (*Delete)(pGenericData data);
};

enum eRequestStatus : int32_t {
  _REQ_TO_DO = 0,
  _REQ_PENDING = 1,
  _REQ_PROCESSING = 2,
  _REQ_DONE = 3,
  _REQ_FAILED = 4,
};

using tRequestPriority = uint16_t;  // compared as signed: 32768 and up sort first
using tRequestID = uint16_t;

struct sRequest {
  pAccessManager AccessMng;  // flag true: the owner may use the request
  pGenericData Data;
  eRequestStatus Status;
  tRequestPriority Priority;
  tRequestID ID;       // given by the manager when the request is added
  Boolean SelfRemove;  // true: the owner takes it out of the list
  Boolean SelfDelete;  // true: the owner deletes it and gets its status
};
using pRequest = sRequest*;

enum eRequestManagerStatus : int32_t {
  _RM_RUNNING = 0,
  _RM_STOPPED = 1,
};

// The queue: request pointers in serving order, on the system heap. The
// list library's memory procedures belong to the main thread, so the queue,
// which producer threads and the serving thread change, keeps its own.
struct sRequestList {
  pRequest* items;
  int32_t count;
  int32_t capacity;
};

struct sRequestManager {
  pthread_t ReqProcThreadId;
  pthread_mutex_t RequestListMutex;  // guards the list, both counters and the step
  sem_t PendingRequests;             // one count per added request
  eRequestManagerStatus Status;      // read and written atomically
  int32_t ServingStep;               // most requests served per wake; -1 all
  tRequestID RequestCounter;         // the last id given
  tRequestID RequestToProcess;       // pending requests in the list
  sRequestList RequestList;
};
using pRequestManager = sRequestManager*;

// Requests.
pRequest Req_New();
pRequest Req_Duplicate(pRequest req);
// Deletes the data block with its routine, then the request and its lock;
// nobody may wait on the request any more.
void Req_Delete(pRequest req);

int Req_SetData(pRequest req, pGenericData data);
int Req_GetData(pRequest req, pGenericData* data);
int Req_GetPriority(pRequest req, tRequestPriority* priority);
int Req_SetStatus(pRequest req, eRequestStatus status);
int Req_GetStatus(pRequest req, eRequestStatus* status);
int Req_SetID(pRequest req, tRequestID id);
int Req_GetID(pRequest req, tRequestID* id);
int Req_SetSelfRemove(pRequest req, Boolean selfRemove);
int Req_GetSelfRemove(pRequest req, Boolean* selfRemove);
int Req_SetSelfDelete(pRequest req, Boolean selfDelete);
int Req_GetSelfDelete(pRequest req, Boolean* selfDelete);

int Req_LockGetAccess(pRequest req, Boolean* accessible);
int Req_SetAccessUnlock(pRequest req, Boolean accessible);
int Req_LockWaitAccess(pRequest req, Boolean accessible);
int Req_Unlock(pRequest req);
// Locks and waits until the request is accessible with a final status
// (_REQ_DONE or _REQ_FAILED), which is stored in `status` when given;
// answers 0 locked.
int Req_LockWaitResult(pRequest req, eRequestStatus* status);

// The request manager.
pRequestManager RM_New();
// 0 (also for null) after deleting the manager and the requests it owns
// (those with SelfDelete false); -1 while it runs, and nothing is deleted.
int RM_Delete(pRequestManager pRM);
int RM_SetServingStep(pRequestManager pRM, int32_t step);
// Starts the serving thread; 1 when it cannot be created.
int RM_Run(pRequestManager pRM);
// Stops the serving thread and waits for it; -1 from the thread itself.
int RM_Stop(pRequestManager pRM);
// Queues the request as pending with a new id (stored in RID when given).
// -1 for a request already listed, or one with SelfRemove true and
// SelfDelete false: the thread would delete it while it stays listed.
int RM_AddRequest(pRequestManager pRM, pRequest pReq, tRequestID* RID);
// The listed request with that id, or null; with `remove` it leaves the list.
pRequest RM_GetRequest(pRequestManager pRM, tRequestID RID, int remove);

// Test hooks.
namespace request_manager_test {
// Called by the serving thread at the end of every wake with the number of
// requests it took in that wake; null turns it off.
void SetWakeObserver(void (*observer)(pRequestManager pRM, int served));
}  // namespace request_manager_test
