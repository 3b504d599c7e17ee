// What the serial Button Box's tests share: the run-time's device fixture
// with the application's resources (the module's strings, template and
// dialog), a builder whose experiment attributes a test sets, a current
// experiment in a script, the registry with the box's 'QorX' registration,
// the headless answers to the driver's alerts, the box opened on a pty
// peer, and waits for what the polling thread records.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "hardware/PtyPeer.h"
#include "hardware/bbox/BBoxDCOD.h"
#include "hardware/bbox/BBoxLibrary.h"
#include "hardware/bbox/BBoxMain.h"
#include "hardware/bbox/BBoxODEV.h"
#include "hardware/bbox/BBoxPolling.h"
#include "hardware/bbox/BboxIDEV.h"
#include "hardware/serial/SerialCommModule.h"
#include "runtime/devices/DeviceTestSupport.h"

namespace bbox_fixture {

// The experiment attributes the builder answers, by name.
inline std::map<std::string, std::string>& Attribs() {
  static std::map<std::string, std::string> attribs;
  return attribs;
}
inline SInt16 Attrib(ZYMList, SInt16, char* lookFor, char* buffer) {
  auto it = Attribs().find(lookFor);
  if (it == Attribs().end()) return 0;
  std::snprintf(buffer, 256, "%s", it->second.c_str());
  return 1;
}

// The alerts the driver showed, as title and text.
inline std::vector<std::string>& Alerts() {
  static std::vector<std::string> alerts;
  return alerts;
}
inline void NoteAlert(const char* title, const char* text) { Alerts().push_back(std::string(title) + ": " + text); }

// The search's line once it waits for a press.
inline bool SearchWaiting(const termios& t) {
  return !(t.c_lflag & ICANON) && t.c_cc[VTIME] == 10 && cfgetispeed(&t) == B19200;
}

// The matches handed to the run-time: action and time.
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

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace bbox_fixture

class BBoxTest : public DeviceTest {
 protected:
  static constexpr UInt8 kKeyReturn = 36;

  void SetUp() override {
    DeviceTest::SetUp();
    ASSERT_EQ(SerialComm_Init(), 1);
    records_ = ObjList_GetSize(&OTTYs);
    bbox_fixture::Attribs().clear();
    bbox_fixture::Alerts().clear();
    bbox_fixture::Matches().clear();
    bbox_test::SetAlertHook(bbox_fixture::NoteAlert);
    builder_test::MakeBuilder(0);
    for (CodeFuncPair& row : Module(0).rows)
      if (row.msgCode == 'BATR') row.Func = device_test::P(bbox_fixture::Attrib);
    Register({{"Original(ORIG)", ModuleMain<0>}});
    // The module's 'INIT' loads the texts the driver reports with.
    ASSERT_EQ(LoadQORX("BBox", 0), SInt32('BBox'));
    SetIDEVMaskAction(bbox_fixture::NoteMatch);
    savedLog_ = LogFP;
  }

  void TearDown() override {
    DisconnectIDEVs();
    DisconnectODEVs();
    DisconnectTimer();
    ResetBox();
    bbox_test::SetAlertHook(nullptr);
    bbox_dcod_test::SetItemHook(nullptr);
    if (LogFP && LogFP != savedLog_) std::fclose(LogFP);
    LogFP = savedLog_;
    EXPECT_EQ(ObjList_GetSize(&OTTYs), records_) << "a test left a device open";
    DeviceTest::TearDown();
  }

  // The driver and the module as a fresh program has them.
  static void ResetBox() {
    ExEnd();
    BBoxStatusRec.inited.store(false);
    BBoxStatusRec.timrConnected.store(false);
    if (BBoxMaskList) BBoxIDEVDisconnect();
    if (SerialErrorList) KillList(SerialErrorList);
    SerialErrorList = nullptr;
    UseBBoxRingBuffer(0);
    OutState = 0;
    LastResult = 0;
    bbox = bbox_setup{'A', bbox_STOP_1, bbox_ODD_PARITY, 8, 19200, 0, 0};
    start_microsecs.store(0);
  }

  // A current experiment "Exp1" whose script holds `attributes` (lines of
  // "Name: value\r"), with the builder bound.
  void UseExperiment(const std::string& attributes = "") {
    script_ = "Exp1::\r Format: Original\r" + attributes;
    Script({script_.c_str()}, "Exp1");
    ASSERT_EQ(InitIMSBuilder(0, 0), 1);
  }
  // The same with "BBOXSerialDev" naming the peer's line.
  void UseExperimentOn(const PtyPeer& peer, const std::string& more = "") {
    UseExperiment(" BBOXSerialDev: \"" + peer.SlavePath() + "\"\r" + more);
  }

  // Answers the next `n` alerts with Return.
  void AnswerAlerts(int n) {
    for (int i = 0; i < n; ++i) input->PressKey(kKeyReturn, 0, TickCount() + 2 + 10 * static_cast<UInt32>(i), 0);
  }

  // Opens the box on the peer by its path, as the driver's start does: the
  // peer presses once the search waits, the two notes are answered.
  bool OpenOn(PtyPeer& peer) {
    peer.WriteWhen({0x00}, bbox_fixture::SearchWaiting);
    AnswerAlerts(2);
    if (UseBBoxRingBuffer(1) != 0) return false;
    ::testing::internal::CaptureStderr();
    const SInt16 opened = ExInit(peer.SlavePath().c_str());
    ::testing::internal::GetCapturedStderr();
    return opened == 0;
  }

  // Waits, in real time, until the ring holds `n` unread events.
  static bool WaitForEvents(SInt32 n, double seconds = 2.0) {
    const auto start = std::chrono::steady_clock::now();
    while (BBoxRingUnread(&g_BBoxRing) < n) {
      if (bbox_fixture::Seconds(start) > seconds) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Waits until the peer has received `n` bytes; what it received.
  static std::vector<uint8_t> Sent(PtyPeer& peer, size_t n) {
    peer.WaitForReceived(n, std::chrono::milliseconds(1000));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // nothing more follows
    return peer.Received();
  }

  // A LOG stream the test reads back.
  void UseLogFile() { LogFP = std::tmpfile(); }

  int32_t records_ = 0;
  FILE* savedLog_ = nullptr;
  std::string script_;
};
