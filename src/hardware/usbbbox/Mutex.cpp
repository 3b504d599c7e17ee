// The named locks of the USB Button Box: a table of counts keyed by name.
#include "hardware/usbbbox/Mutex.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// Keeps a table from lock name to count, guarded by one mutex that each operation holds only
// briefly. A lock must be created before it can be taken; taking lowers its count from 1 to 0 and
// unlocking raises it again. Both statics are built on first use, so they are ready even for
// callers that run during program start.
std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, int>& Table() {
  static std::map<std::string, int> table;
  return table;
}

thread_local int lastTries = 0;

bool Empty(const char* name) { return !name || !*name; }

// One non-blocking take.
bool TryOnce(const char* name, bool* exists) {
  // Test and decrement happen under one hold, so two threads cannot both take the last count.
  std::lock_guard<std::mutex> hold(TableLock());
  auto it = Table().find(name);
  *exists = it != Table().end();
  if (!*exists || it->second <= 0) return false;
  --it->second;
  return true;
}

}  // namespace

bool SemDoesExist(const char* name) {
  if (Empty(name)) return true;
  std::lock_guard<std::mutex> hold(TableLock());
  return Table().count(name) != 0;
}

int SemCreateNamed(const char* name) {
  if (Empty(name)) return BBOX_OSX_INVALID_PARAM;
  std::lock_guard<std::mutex> hold(TableLock());
  if (!Table().emplace(name, k_sSemValue).second) return BBOX_OSX_SEMOP_EXISTS;
  return BBOX_OSX_SEMOP_NEW;
}

int SemTryToLock(const char* name, int timeOut) {
  lastTries = 0;
  if (Empty(name)) return BBOX_OSX_SEMOP_FAILED;
  bool exists = false;
  // A negative limit counts as 0, so there is at least one try; kSemTries allows 10001. A missing
  // lock ends the loop at once.
  for (int tries = 0; tries <= (timeOut < 0 ? 0 : timeOut); ++tries) {
    ++lastTries;
    if (TryOnce(name, &exists)) return 0;
    if (!exists) return BBOX_OSX_SEMOP_FAILED;
  }
  return BBOX_OSX_SEMOP_FAILED;
}

int SemUnlock(const char* name) {
  if (Empty(name)) return BBOX_OSX_SEMOP_FAILED;
  std::lock_guard<std::mutex> hold(TableLock());
  auto it = Table().find(name);
  if (it == Table().end()) return BBOX_OSX_SEMOP_FAILED;
  // The count has no upper limit, so call this once for each successful take.
  ++it->second;
  return 0;
}

int SemDestroy(const char* name) {
  if (Empty(name)) return BBOX_OSX_SEMOP_FAILED;
  std::lock_guard<std::mutex> hold(TableLock());
  return Table().erase(name) ? 0 : BBOX_OSX_SEMOP_FAILED;
}

int SemLastTries() { return lastTries; }

void SemRecreate(const char* name) {
  if (SemCreateNamed(name) == BBOX_OSX_SEMOP_EXISTS && SemDestroy(name) == 0) SemCreateNamed(name);
}
