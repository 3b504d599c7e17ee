// Named locks of the USB Button Box modules: counting locks addressed only
// by name, created with a count of 1, so each acts as a binary lock. Every
// take is a try; nothing ever blocks on a lock.
//
// The locks are an in-process table keyed by name rather than system-wide
// semaphores: only this program's threads share them, and no other user's
// process can take or remove one.
#pragma once

// Result codes.
enum {
  BBOX_OSX_INVALID_PARAM = -50,  // the name is empty
  BBOX_OSX_SEMOP_FAILED = -1,    // the lock does not exist, or the step failed
  BBOX_OSX_SEMOP_EXISTS = -2,    // creation found the lock already there
  BBOX_OSX_SEMOP_NEW = -3,       // creation made a new lock
};

constexpr int k_sSemValue = 1;
// The tries the locks' users make.
constexpr int kSemTries = 10000;

// True for an empty name or a lock that exists.
bool SemDoesExist(const char* name);
// A new lock of count 1; an existing one is left as it is.
int SemCreateNamed(const char* name);
// 0 when the lock was taken, else -1: one try, then up to `timeOut`
// further tries back to back while it stays taken.
int SemTryToLock(const char* name, int timeOut);
// Gives the count back: 0, or -1 for no such lock.
int SemUnlock(const char* name);
// Removes the lock: 0, or -1 for no such lock.
int SemDestroy(const char* name);
// The tries the calling thread's last `SemTryToLock` made.
int SemLastTries();
// Creates the lock afresh: a left-over one is destroyed first, so its
// count is never trusted.
void SemRecreate(const char* name);
