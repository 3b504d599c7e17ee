// What the serial layer's tests share: the layer set up once, a folder that
// stands for the device folder (links to pseudo-terminals named like serial
// devices), line-settings checks, and standard-error capture.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "hardware/PtyPeer.h"
#include "hardware/serial/SerialCommModule.h"
#include "platform/serial/SerialDevices.h"

// A fake device root whose dev/ holds links named `names` to the peers'
// slave sides; the listing is pointed at it for the fixture's life.
class FakeDeviceRoot {
 public:
  FakeDeviceRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-serial-XXXXXX").string();
    root_ = mkdtemp(pattern.data()) ? pattern : "";
    std::filesystem::create_directories(root_ + "/dev");
    serial_devices_test::SetDeviceRoot(root_);
  }
  ~FakeDeviceRoot() {
    serial_devices_test::SetDeviceRoot("");
    std::filesystem::remove_all(root_);
  }
  void Link(const std::string& name, const std::string& target) {
    std::filesystem::create_symlink(target, root_ + "/dev/" + name);
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b) &&
         std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// The handle's device path, for matching procedures that note what they saw.
inline std::string PathOf(int handle) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(handle), ec).string();
}

inline int CountLines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

using Clock = std::chrono::steady_clock;
inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SerialComm_Init(), 1);
    records_ = ObjList_GetSize(&OTTYs);
  }
  void TearDown() override {
    serial_comm_test::SetOutputQueueProbe(nullptr);
    serial_comm_test::FailGetAttributes(0);
    EXPECT_EQ(ObjList_GetSize(&OTTYs), records_) << "a test left a device open";
  }
  int32_t records_ = 0;
};
