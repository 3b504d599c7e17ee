// The serial-device listing over a device folder the test makes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/serial/SerialDevices.h"

namespace {

// Points the serial listing at a temporary folder with its own dev and sys/class/tty, so each test
// decides which nodes exist and what port type they report. SetUp installs that root before the
// test body, and TearDown withdraws it before deleting the tree. Node and Port fill the tree, and
// Dev builds the full paths expected back.
class SerialDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-devices-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the name of the folder it
    // made.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/dev");
    serial_devices_test::SetDeviceRoot(root_);
  }
  void TearDown() override {
    serial_devices_test::SetDeviceRoot("");
    std::filesystem::remove_all(root_);
  }
  void Node(const std::string& name) { std::ofstream(root_ + "/dev/" + name); }
  // A ttyS node and the port type the kernel reports for it.
  void Port(const std::string& name, const char* type) {
    Node(name);
    std::filesystem::create_directories(root_ + "/sys/class/tty/" + name);
    std::ofstream(root_ + "/sys/class/tty/" + name + "/type") << type << "\n";
  }
  std::vector<std::string> Dev(std::initializer_list<const char*> names) {
    std::vector<std::string> out;
    for (const char* n : names) out.push_back(root_ + "/dev/" + n);
    return out;
  }
  std::string root_;
};

TEST_F(SerialDevicesTest, EachClassListsItsNodesInOrder) {
  Port("ttyS1", "4");
  Port("ttyS0", "0");  // a node with no UART behind it
  Node("ttyS2");       // nothing in sysfs: no port known
  // Created out of order on purpose: the listing must sort by number, with ttyUSB2 before
  // ttyUSB10, which a plain text sort would reverse.
  for (const char* n : {"ttyUSB10", "ttyUSB2", "ttyUSB0", "ttyACM1", "ttyACM0"}) Node(n);
  // Near misses: a prefix with no number, with a letter or with a sign must not be taken for a
  // port.
  for (const char* n : {"console", "tty0", "ttyUSB", "ttyUSBx", "ttyACM-1", "ttySS0", "null"}) Node(n);
  const struct {
    SerialDeviceClass kind;
    std::vector<std::string> paths;
  } cases[] = {
      {SerialDeviceClass::kRS232, Dev({"ttyS1", "ttyUSB0", "ttyUSB2", "ttyUSB10"})},
      {SerialDeviceClass::kModem, Dev({"ttyACM0", "ttyACM1"})},
      {SerialDeviceClass::kAll, Dev({"ttyS1", "ttyUSB0", "ttyUSB2", "ttyUSB10", "ttyACM0", "ttyACM1"})},
  };
  for (const auto& c : cases) {
    std::vector<std::string> paths;
    EXPECT_TRUE(ListSerialDevices(c.kind, &paths));
    EXPECT_EQ(paths, c.paths) << static_cast<int>(c.kind);
  }
}

TEST_F(SerialDevicesTest, ANodeThatCannotBeOpenedIsLeftOut) {
  Node("ttyUSB0");
  // A dangling link: its name is in the folder, but opening it fails.
  std::filesystem::create_symlink(root_ + "/nowhere", root_ + "/dev/ttyUSB1");
  std::vector<std::string> paths;
  EXPECT_TRUE(ListSerialDevices(SerialDeviceClass::kAll, &paths));
  EXPECT_EQ(paths, Dev({"ttyUSB0"}));
}

TEST_F(SerialDevicesTest, AMissingDeviceFolderFailsTheListing) {
  std::filesystem::remove_all(root_ + "/dev");
  // Filled beforehand to show that a failed listing also clears the caller's vector.
  std::vector<std::string> paths = {"left over"};
  EXPECT_FALSE(ListSerialDevices(SerialDeviceClass::kAll, &paths));
  EXPECT_TRUE(paths.empty());
}

}  // namespace
