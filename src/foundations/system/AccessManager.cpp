// Access locks: creation, the flag under its mutex, and waiting for it.
#include "foundations/system/AccessManager.h"

#include "platform/memory/Memory.h"

pAccessManager AccessManager_New() {
  auto pAM = reinterpret_cast<pAccessManager>(NewPtrSysClear(sizeof(sAccessManager)));
  if (!pAM) return nullptr;
  if (pthread_mutex_init(&pAM->Accessible_Mutex, nullptr) != 0) {
    DisposePtr(reinterpret_cast<Ptr>(pAM));
    return nullptr;
  }
  if (pthread_cond_init(&pAM->Accessible_Cond, nullptr) != 0) {
    pthread_mutex_destroy(&pAM->Accessible_Mutex);
    DisposePtr(reinterpret_cast<Ptr>(pAM));
    return nullptr;
  }
  pAM->Accessible = false;
  return pAM;
}

void AccessManager_Delete(pAccessManager pAM) {
  if (!pAM) return;
  pthread_cond_destroy(&pAM->Accessible_Cond);
  pthread_mutex_destroy(&pAM->Accessible_Mutex);
  DisposePtr(reinterpret_cast<Ptr>(pAM));
}

int AccessManager_LockGet(pAccessManager pAM, Boolean* Accessible) {
  if (!pAM) return -1;
  if (pthread_mutex_lock(&pAM->Accessible_Mutex) != 0) return 1;
  if (Accessible) *Accessible = pAM->Accessible;
  return 0;
}

int AccessManager_SetUnlock(pAccessManager pAM, Boolean Accessible) {
  if (!pAM) return -1;
  pAM->Accessible = Accessible;
  // Wake before unlocking: a woken owner may delete the lock as soon as it
  // holds the mutex, so nothing of it may be touched after the unlock.
  int failed = pthread_cond_broadcast(&pAM->Accessible_Cond) != 0;
  if (pthread_mutex_unlock(&pAM->Accessible_Mutex) != 0) failed = 1;
  return failed;
}

int AccessManager_LockWait(pAccessManager pAM, Boolean Accessible) {
  if (!pAM) return -1;
  if (pthread_mutex_lock(&pAM->Accessible_Mutex) != 0) return 1;
  while ((pAM->Accessible != 0) != (Accessible != 0)) {
    if (pthread_cond_wait(&pAM->Accessible_Cond, &pAM->Accessible_Mutex) != 0) {
      pthread_mutex_unlock(&pAM->Accessible_Mutex);
      return 1;
    }
  }
  return 0;
}

int AccessManager_Unlock(pAccessManager pAM) {
  if (!pAM) return -1;
  return pthread_mutex_unlock(&pAM->Accessible_Mutex) != 0;
}
