// The serial Button Box's two threads under ThreadSanitizer: a pty peer
// writes line bytes in bursts, the box's polling thread stamps them into
// the event ring and the last change, and the main thread meanwhile takes
// and peeks at events, waits for changes, flushes, reads and sets the box
// clock and switches the timer role. Then the ring alone with a producer
// overrunning its consumer. Exits nonzero when an event is lost, repeated
// or out of order, or a state appears that was never sent (ThreadSanitizer adds its own exit code for a race).
#include <fcntl.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "hardware/PtyPeer.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxRing.h"
#include "hardware/bbox/BboxIDEV.h"
#include "hardware/serial/SerialCommModule.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "bbox_ring_race: %s\n", what);
  return 1;
}

// The box's line on the peer, raw, reads returning after 0.1 s.
int OpenLine(PtyPeer& peer) {
  const int h = SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), nullptr, nullptr);
  if (h < 0) return h;
  tSerialDeviceAttributes line;
  SerialComm_GetAttributes(h, &line);
  cfmakeraw(&line.attributes_flags);
  line.attributes_flags.c_cc[VMIN] = 0;
  line.attributes_flags.c_cc[VTIME] = 1;
  SerialComm_SetAttributes(h, &line, TCSANOW);
  SerialComm_Fcntl(h, F_SETFL, 0);
  return h;
}

int DriverRace() {
  PtyPeer peer;
  if (!peer.Ok() || !SerialComm_Init()) return Fail("no pseudo-terminal");
  if (UseBBoxRingBuffer(16) != 0) return Fail("no ring");
  // What the open does once the line is found.
  gBBoxHandle = OpenLine(peer);
  if (gBBoxHandle < 0) return Fail("the line did not open");
  ClockStopped = 0;
  if (StartPolling() != 0) return Fail("no polling thread");

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int burst = 0; burst < 200; ++burst) {
      std::vector<uint8_t> bytes;
      for (int i = 0; i < 37; ++i) bytes.push_back(static_cast<uint8_t>((burst * 37 + i) % 2 ? 0x00 : 0x05));
      peer.Write(bytes);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done.store(true);
  });
  // Times are not compared: the timer role switches clocks under way.
  int taken = 0;
  for (int pass = 0; !done.load() || BBoxRingUnread(&g_BBoxRing) > 0; ++pass) {
    bbox_states e;
    while (GetBBoxEvent(0, &e)) {
      if (e.state != 0x0005 && e.state != 0x0500) return Fail("a state that was never sent");
      ++taken;
    }
    GetBBoxEvent(-1, &e);
    UInt8 mask = 0x05;
    UInt32 time = 0;
    SInt16 timedOut = 0;
    ExInput(-bbox_WAIT_FOR_CHANGE, 0, 1, &mask, &time, &timedOut);
    if (pass % 50 == 0) {
      FlushBBoxEvents();
      BBoxStatusRec.timrConnected.store(!BBoxStatusRec.timrConnected.load());
      SetTim(GetTim());
    }
  }
  writer.join();
  ExEnd();
  BBoxStatusRec.timrConnected.store(false);
  return taken > 0 ? 0 : Fail("no event taken");
}

int RingRace() {
  BBoxRing ring;
  if (BBoxRingMake(&ring, 8) != 0) return Fail("no ring");
  constexpr int kEvents = 20000;
  std::atomic<bool> finished{false};
  std::thread producer([&] {
    for (int i = 1; i <= kEvents; ++i) BBoxRingPut(&ring, {static_cast<SInt16>(i & 0x7FFF), static_cast<UInt32>(i)});
    finished.store(true);
  });
  std::vector<UInt32> taken;
  bbox_states e;
  for (bool last = false; !last;) {
    last = finished.load();
    BBoxRingGet(&ring, true, &e);
    while (BBoxRingGet(&ring, false, &e)) taken.push_back(e.time);
  }
  producer.join();
  BBoxRingRelease(&ring);
  for (size_t i = 1; i < taken.size(); ++i)
    if (taken[i - 1] >= taken[i]) return Fail("an event repeated or out of order");
  if (static_cast<int>(taken.size()) + ring.bbox_overflow.load() != kEvents) return Fail("an event lost uncounted");
  return 0;
}

}  // namespace

int main() { return DriverRace() | RingRace(); }
