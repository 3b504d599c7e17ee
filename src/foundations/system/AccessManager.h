// Access locks of the device modules: a mutex with a condition variable and
// one flag that says whether the guarded object may be used.
//
// Like the other thread utilities the calls answer 0 for success, 1 when a
// thread call failed and -1 for a missing object.
#pragma once

#include <pthread.h>

#include "platform/base/Types.h"

struct sAccessManager {
  pthread_cond_t Accessible_Cond;
  pthread_mutex_t Accessible_Mutex;
  Boolean Accessible;  // false at creation; read and written under the mutex
};
using pAccessManager = sAccessManager*;

// A new lock, or null when it cannot be made (nothing is left behind).
pAccessManager AccessManager_New();

// Destroys the lock; nobody may hold it or wait on it. Null is ignored.
void AccessManager_Delete(pAccessManager pAM);

// Locks and, when `Accessible` is given, reads the flag; stays locked.
int AccessManager_LockGet(pAccessManager pAM, Boolean* Accessible);

// Stores the flag (the caller holds the lock), wakes every waiter, unlocks.
int AccessManager_SetUnlock(pAccessManager pAM, Boolean Accessible);

// Locks and waits until the flag equals `Accessible`; answers 0 locked.
int AccessManager_LockWait(pAccessManager pAM, Boolean Accessible);

int AccessManager_Unlock(pAccessManager pAM);
