// What the USB Button Box's tests share: the run-time's device fixture
// with the application's resources, the registry with the box's 'QorX'
// registration and its strings loaded, the layer pointed at the stand-in
// driver, the alerts the layer shows (answered headlessly), and waits, in
// real time, for what the polling thread records.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "hardware/usbbbox/BBoxDCODMainUSB.h"
#include "hardware/usbbbox/BBoxUSBBundle.h"
#include "hardware/usbbbox/BBoxUSBIDEV.h"
#include "hardware/usbbbox/BBoxUSBLibrary.h"
#include "hardware/usbbbox/BBoxUSBMain.h"
#include "hardware/usbbbox/BBoxUSBStandIn.h"
#include "hardware/usbbbox/Mutex.h"
#include "runtime/devices/DeviceTestSupport.h"

namespace usb_fixture {

// The layer's alerts, answered by the stand-in's controls.
inline std::vector<std::string>& Alerts() { return usbbbox_standin::Alerts(); }

struct Match {
  Ptr action;
  SInt32 time;
  bool operator==(const Match&) const = default;
};
inline std::vector<Match>& Matches() {
  static std::vector<Match> matches;
  return matches;
}
inline void NoteMatch(Ptr action, SInt32 time) { Matches().push_back({action, time}); }

}  // namespace usb_fixture

class USBBBoxTest : public DeviceTest {
 protected:
  static constexpr SInt32 kModule = 'UBBx';

  void SetUp() override {
    DeviceTest::SetUp();
    usb_fixture::Matches().clear();
    usbbbox_standin::Reset();
    usbbbox_test::ResetDialogState();
    Register({});
    ASSERT_EQ(LoadQORX("USBBBox", 0), kModule);
    SetIDEVMaskAction(usb_fixture::NoteMatch);
  }

  void TearDown() override {
    DisconnectIDEVs();
    DisconnectODEVs();
    DisconnectTimer();
    usbbbox_standin::Reset();
    if (USBBBoxMaskList) USBBBoxIDEVDisconnect();
    DeviceTest::TearDown();
  }

  // The layer running on the stand-in, as a run's start leaves it.
  static bool StartLayer() { return UseUSBBBoxRingBuffer(1) == 0 && ExUSBBBoxInit() == 0; }

  // The ring and the started flag without the polling thread: the test
  // records packets itself.
  static void RecordWithoutThread() {
    ASSERT_EQ(UseUSBBBoxRingBuffer(1), 0);
    g_bUSBMyExInit.store(true);
  }
  static void Record(std::vector<UInt8> packet, UInt64 stamp = 0) {
    packet.resize(8);
    SDeviceData io{};
    io.f_Command = packet[0];
    io.f_Data = reinterpret_cast<char*>(packet.data());
    io.f_Length = 8;
    USBBBoxRecordPacket(io, stamp);
  }

  static bool WaitForEvents(SInt32 n) {
    const auto start = std::chrono::steady_clock::now();
    while (USBBBoxUnread() < n) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // The stand-in's record: each command's letter and data bytes.
  static std::vector<std::vector<UInt8>> Sent() { return usbbbox_standin::Record(); }
};
