// The polling thread that the serial and the USB Button Box share: one
// thread handle and its two events, the stop request and the stopped
// signal. Only one box polls at a time; a box that asks to start while the
// other one polls is refused.
//
// The thread runs the box's reading loop, which checks the stop request
// without waiting after every pass; on leaving, the thread signals that it
// has stopped. Starting and stopping belong to the main thread.
#pragma once

#include <atomic>
#include <thread>

#include "platform/base/Types.h"

// An event of the handle: set once, waited for without limit.
struct BBoxPollEvent {
  std::atomic<bool> signalled{false};
};

// The running thread (joinable while a box polls).
extern std::thread g_BBoxReadThread;
// The stop request, which the loop checks after every pass.
extern BBoxPollEvent g_BBoxExit;
// Signalled by the thread as it leaves its loop.
extern BBoxPollEvent g_BBoxExited;

// The reading loop of a box: returns once `BBoxPollStopRequested()` is true.
using BBoxPollLoop = void (*)();

// Starts `loop` on the shared thread with both events clear: 0, or -1
// when a box polls already (or no thread could be made).
SInt16 StartBBoxPollThread(BBoxPollLoop loop);
// True once the stop has been asked for; never waits.
bool BBoxPollStopRequested();
// Asks the thread to stop, waits until it has, and forgets it. Nothing
// when no thread runs.
void StopBBoxPollThread();
// True while a box's thread runs.
bool BBoxPollThreadRunning();
