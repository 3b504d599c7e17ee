// The shared polling thread of the Button Boxes and its two events.
#include "hardware/bbox/BBoxPolling.h"

#include <system_error>

std::thread g_BBoxReadThread;
BBoxPollEvent g_BBoxExit;
BBoxPollEvent g_BBoxExited;

namespace {

void Run(BBoxPollLoop loop) {
  loop();
  g_BBoxExited.signalled.store(true, std::memory_order_release);
  g_BBoxExited.signalled.notify_all();
}

}  // namespace

SInt16 StartBBoxPollThread(BBoxPollLoop loop) {
  if (!loop || g_BBoxReadThread.joinable()) return -1;
  g_BBoxExit.signalled.store(false);
  g_BBoxExited.signalled.store(false);
  try {
    g_BBoxReadThread = std::thread(Run, loop);
  } catch (const std::system_error&) {
    return -1;
  }
  return 0;
}

bool BBoxPollStopRequested() { return g_BBoxExit.signalled.load(std::memory_order_acquire); }

void StopBBoxPollThread() {
  if (!g_BBoxReadThread.joinable()) return;
  g_BBoxExit.signalled.store(true, std::memory_order_release);
  g_BBoxExited.signalled.wait(false, std::memory_order_acquire);
  // Joined rather than left detached: nothing of the thread outlives the stop.
  g_BBoxReadThread.join();
  g_BBoxExit.signalled.store(false);
  g_BBoxExited.signalled.store(false);
}

bool BBoxPollThreadRunning() { return g_BBoxReadThread.joinable(); }
