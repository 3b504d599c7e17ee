// The USB Button Box's two threads under ThreadSanitizer, on the stand-in
// driver: a reporter thread has the box report key presses, releases and
// serial input in bursts, the polling thread records them, and the main
// thread meanwhile sends queries and reads their replies, takes events,
// reads the keys held, the serial text and the box clock. Exits nonzero
// when a reply is torn or an event carries a state that was never sent
// (ThreadSanitizer adds its own exit code for a race).
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "hardware/usbbbox/BBoxDCODMainUSB.h"
#include "hardware/usbbbox/BBoxUSBIDEV.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "hardware/usbbbox/BBoxUSBStandIn.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "usbbbox_race: %s\n", what);
  return 1;
}

bool SentState(SInt16 state) {
  const UInt16 s = static_cast<UInt16>(state);
  if (s == 0) return true;  // serial and reply packets
  for (int k = 0; k < 8; ++k)
    if (s == (1u << k) || s == (1u << (k + 8))) return true;
  return false;
}

}  // namespace

int main() {
  usbbbox_standin::Reset();
  usbbbox_standin::SetReply({0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
  if (UseUSBBBoxRingBuffer(64) != 0 || ExUSBBBoxInit() != 0) return Fail("the box did not start");

  std::atomic<bool> done{false};
  std::thread reporter([&] {
    for (int burst = 0; burst < 300; ++burst) {
      for (int i = 0; i < 8; ++i) {
        const UInt8 key = static_cast<UInt8>((burst + i) % 10);  // keys 8 and 9 name no button
        usbbbox_standin::Report({static_cast<UInt8>(i % 2 ? 'U' : 'D'), 0, 0, key}, false);
      }
      usbbbox_standin::Report({'S', 3, 'a', 'b', 'c'}, false);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    done.store(true);
  });

  int failures = 0, replies = 0, events = 0;
  while (!done.load()) {
    SDeviceData io{};
    if (USBBBoxComm("GETRTC", &io) == 0) {
      ++replies;
      if (g_CurrentCommand.f_Command == 'T' && GetTimerValue(&g_CurrentCommand) != 0x11223344) ++failures;
    }
    usb_bbox_states event{};
    while (PeekUSBBBoxEvent(&event)) {
      ++events;
      if (!SentState(event.state)) ++failures;
    }
    char text[37];
    USBBBoxSerialText(text);
    GetUSBBBoxDataString(nullptr, "\t");
    (void)USBBBoxGetTim();
    (void)g_CurrentKey.exchange(0);
  }
  reporter.join();
  // Under the sanitizer a loaded machine can keep every reply of the bursts
  // past the query's 5 ms wait; the box must still answer once they stop.
  for (int tries = 0; replies == 0 && tries < 200; ++tries) {
    SDeviceData io{};
    if (USBBBoxComm("GETRTC", &io) == 0) {
      ++replies;
      if (g_CurrentCommand.f_Command == 'T' && GetTimerValue(&g_CurrentCommand) != 0x11223344) ++failures;
    }
  }
  ExUSBBBoxEnd();
  std::printf("usbbbox_race: %d replies, %d events\n", replies, events);
  if (failures) return Fail("a torn reply or an unknown state");
  if (replies == 0 || events == 0) return Fail("nothing was exchanged");
  return 0;
}
