// The USB Button Box layer against the stand-in driver: the command table,
// commands and their replies, the packets the polling thread records, the
// serial text, the clock, and loading the driver module.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>

#include "USBBBoxTestSupport.h"

namespace {

using Bytes = std::vector<UInt8>;

// The rows must be in strict byte order, which also rules out duplicates, and each is looked up in
// its own spelling and in lower case. Either way the row's own spelling comes back.
TEST_F(USBBBoxTest, EveryCommandIsFoundInAnyCase) {
  ASSERT_EQ(kBBoxCommandCount, 37);
  for (int i = 1; i < kBBoxCommandCount; ++i)
    EXPECT_LT(std::strcmp(BBoxCommands[i - 1].f_Command, BBoxCommands[i].f_Command), 0) << "rows in byte order";
  for (const SCmdStructure& row : BBoxCommands) {
    std::string lower = row.f_Command;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& name : {std::string(row.f_Command), lower}) {
      SCmdStructure out{};
      ASSERT_TRUE(SearchForUSBBBoxCommandString(name.c_str(), &out)) << name;
      EXPECT_STREQ(out.f_Command, row.f_Command);
      EXPECT_EQ(out.f_Value, row.f_Value);
    }
  }
  SCmdStructure out{};
  // A name must match whole: one that runs on past a command, a shortened one and an empty one
  // find nothing.
  for (const char* name : {"GETRTCGETRTCGETRTCGE", "GETRTCX", "", "SER"})
    EXPECT_FALSE(SearchForUSBBBoxCommandString(name, &out)) << name;
  EXPECT_FALSE(SearchForUSBBBoxCommandString(nullptr, &out));
}

TEST_F(USBBBoxTest, CommandsSendTheirLetterAndBytes) {
  ASSERT_TRUE(StartLayer());
  // One byte serves both commands; each sends its own letter followed by this byte.
  char data[8] = {0x12};
  SDeviceData io{};
  io.f_Data = data;
  ASSERT_EQ(USBBBoxComm("VCKSET", &io), 0);
  ASSERT_EQ(USBBBoxComm("p0or", &io), 0);
  EXPECT_EQ(Sent(), (std::vector<Bytes>{{'C', 0x12}, {'A', 0x12}}));
}

// The layer is not started here. The command fails with one message, and nothing reaches the
// driver.
TEST_F(USBBBoxTest, AStoppedLayerSendsNothing) {
  SDeviceData io{};
  EXPECT_EQ(USBBBoxComm("GETRTC", &io), -1);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("ExOutput"), std::string::npos) << messages.last().text;
  EXPECT_EQ(messages.last().header, "USB Button Box Error");
  EXPECT_TRUE(Sent().empty());
}

TEST_F(USBBBoxTest, AQueryWaitsForANewerReply) {
  ASSERT_TRUE(StartLayer());
  // The clock's four bytes follow the first, highest byte first: 1 * 65536 + 2 * 256 + 3 = 66051.
  usbbbox_standin::SetReply({0, 0x00, 0x01, 0x02, 0x03});
  SDeviceData io{};
  ASSERT_EQ(USBBBoxComm("GETRTC", &io), 0);
  EXPECT_EQ(g_CurrentCommand.f_Command, UInt32('T'));
  EXPECT_EQ(GetTimerValue(&g_CurrentCommand), 66051);
  SInt32 value = 0;
  ASSERT_TRUE(USBBBoxReplyValue('T', &g_CurrentCommand, &value));
  EXPECT_EQ(value, 66051);

  // An older 'T' is not the reply: with the next one dropped the query
  // fails, after the program's wait.
  usbbbox_test::SetReplyWait(5000);
  // The answered query left a 'T' in g_CurrentCommand, so a check of the letter alone would take
  // the old reply for the new one.
  usbbbox_standin::DropReplies(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(USBBBoxComm("GETRTC", &io), -1);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the whole wait was used; the upper one is wide, to allow for a busy
  // machine.
  EXPECT_GE(waited, std::chrono::microseconds(5000));
  EXPECT_LT(waited, std::chrono::milliseconds(500));
  // A reply that comes late but within the bound is taken.
  usbbbox_test::SetReplyWait(200000);
  usbbbox_standin::DelayReplies(1500);
  EXPECT_EQ(USBBBoxComm("GETRTC", &io), 0);
}

// The packet counts buttons from 0, the key from 1. A press sets bit n of the state and a release
// bit n + 8: for n = 2 that is 4 and 1024. The held mask gains the bit on a press and loses it on
// a release.
TEST_F(USBBBoxTest, KeyReportsBecomeStates) {
  RecordWithoutThread();
  struct Case {
    Bytes packet;
    SInt16 state;
    SInt16 key;
    UInt16 held;
  };
  // The order matters: the last packet is no key report, so it must leave the key at the 10 set by
  // the case before.
  const std::vector<Case> cases = {
      {{'D', 0, 0, 2}, 4, 3, 0x04},
      {{'U', 0, 0, 2}, 1024, 3, 0x00},
      {{'D', 0, 0, 7}, SInt16(0x0080), 8, 0x80},
      {{'U', 0, 0, 7}, SInt16(0x8000), 8, 0x00},
      {{'D', 0, 0, 9}, 0, 10, 0x00},  // no button: the key only
      {{'P', 0, 0, 1}, 0, 10, 0x00},
  };
  for (const Case& c : cases) {
    Record(c.packet);
    usb_bbox_states event{};
    ASSERT_TRUE(PeekUSBBBoxEvent(&event)) << int(c.packet[0]);
    EXPECT_EQ(event.state, c.state) << int(c.packet[0]) << " " << int(c.packet[3]);
    EXPECT_EQ(g_CurrentKey.load(), c.key);
    EXPECT_EQ(g_KeyPressed.load(), c.held);
  }
  // A short packet's missing bytes are not read.
  SDeviceData io{};
  char bytes[2] = {'D', 0};
  io.f_Command = 'D';
  io.f_Data = bytes;
  // The button number would be the fourth byte, but the length says two, so the key must stay at
  // the 0 stored below.
  io.f_Length = 2;
  g_CurrentKey.store(0);
  USBBBoxRecordPacket(io, 0);
  EXPECT_EQ(g_CurrentKey.load(), 0);
  // Before the start packets make no states.
  g_bUSBMyExInit.store(false);
  Record({'D', 0, 0, 1});
  usb_bbox_states event{};
  // Two events are waiting: the first is the short packet's, and the second, whose state is
  // checked, belongs to the press recorded before the start.
  ASSERT_TRUE(PeekUSBBBoxEvent(&event));
  ASSERT_TRUE(PeekUSBBBoxEvent(&event));
  EXPECT_EQ(event.state, 0);
}

TEST_F(USBBBoxTest, SerialInputText) {
  RecordWithoutThread();
  // The longest text, "Error: Invalid number of data bytes.", has 36 characters, which with the
  // closing null fills this buffer exactly.
  char text[37];
  USBBBoxSerialText(text);
  EXPECT_STREQ(text, "N/A");
  struct Case {
    Bytes packet;
    const char* text;
  };
  // The second byte is the number of characters; counts outside 1 to 6 come with an error code in
  // the third. The cases run in order, as the one with 100 relies on the text left by the one
  // before it.
  const std::vector<Case> cases = {
      {{'S', 3, 'a', 'b', 'c'}, "abc"},
      {{'S', 6, 'u', 'v', 'w', 'x', 'y', 'z'}, "uvwxyz"},
      {{'S', 9, 254}, "Error: Invalid number of data bytes."},
      {{'S', 0, 255}, "Error: TX buffer not empty."},
      {{'S', 7, 247}, "Error: RX buffer overflow"},
      {{'S', 8, 100}, "Error: RX buffer overflow"},  // another value keeps the text
      {{'S', 1, 0}, "N/A"},
  };
  for (const Case& c : cases) {
    Record(c.packet);
    USBBBoxSerialText(text);
    EXPECT_STREQ(text, c.text);
    EXPECT_TRUE(g_bSerialPortAttached.load());
  }
}

TEST_F(USBBBoxTest, PacketsAreStampedOnTheBoxClockWhileItIsTheTimer) {
  // The virtual clock moves only when told to, so the time set to 0 and the reading taken next
  // fall on the same microsecond.
  clock_test::UseVirtualClock();
  RecordWithoutThread();
  g_USBBBoxIsTimer.store(true);
  SemRecreate("AvoidImproperTiming");
  USBBBoxSetTim(0);
  const UInt64 zero = MicrosecondsNow();
  Record({'D', 0, 0, 0}, zero + 1234567);
  Record({'S', 1, 'x'}, zero + 2000000);  // not stamped: keeps the last time
  usb_bbox_states event{};
  ASSERT_TRUE(PeekUSBBBoxEvent(&event));
  // Microseconds become whole milliseconds, rounded down: 1234567 gives 1234.
  EXPECT_EQ(event.time, 1234u);
  ASSERT_TRUE(PeekUSBBBoxEvent(&event));
  EXPECT_EQ(event.time, 1234u);
  clock_test::AdvanceMicroseconds(250000);
  EXPECT_EQ(USBBBoxGetTim(), 250u);
  // Both the flag and the clock are shared by the whole program, so they are put back for the
  // tests that follow.
  g_USBBBoxIsTimer.store(false);
  clock_test::UseRealClock();
}

TEST_F(USBBBoxTest, TheRingKeepsTheNewestAndStopsWhenAskedWhileRunning) {
  RecordWithoutThread();
  // 300 records are more than the ring holds; the oldest are overwritten and 255 remain unread.
  for (int i = 0; i < 300; ++i) Record({'D', 0, 0, static_cast<UInt8>(i % 8)});
  EXPECT_EQ(USBBBoxUnread(), 255);
  // The flag was raised without a thread; it is lowered so that the layer can end and then be
  // started properly.
  g_bUSBMyExInit.store(false);
  ASSERT_EQ(ExUSBBBoxEnd(), 0);
  ASSERT_TRUE(StartLayer());
  EXPECT_EQ(UseUSBBBoxRingBuffer(1), -1);
  EXPECT_EQ(USB_BBOX_ClockStopped, 1) << "a refused ring stops the layer";
  EXPECT_EQ(UseUSBBBoxRingBuffer(-3), -1);
}

TEST_F(USBBBoxTest, ThePollingThreadReadsWhatTheBoxReports) {
  ASSERT_TRUE(StartLayer());
  usbbbox_standin::Report({'D', 0, 0, 1});
  usbbbox_standin::Report({'U', 0, 0, 1});
  ASSERT_TRUE(WaitForEvents(2));
  usb_bbox_states event{};
  ASSERT_TRUE(PeekUSBBBoxEvent(&event));
  EXPECT_EQ(event.state, 2);
  ASSERT_TRUE(PeekUSBBBoxEvent(&event));
  // A release is the press's bit moved up by eight: button 2 is 0x02, then 0x200.
  EXPECT_EQ(event.state, 0x200);
  usbbbox_standin::SetSerialText("hi");
  char text[37];
  USBBBoxSerialText(text);
  EXPECT_STREQ(text, "hi");
  // A second start is refused with one message, and the running layer is left as it is.
  EXPECT_EQ(ExUSBBBoxInit(), -1) << "already running";
  EXPECT_EQ(messages.count(), 1u);
}

// ---- Loading the driver module ----------------------------------------------------------------

class USBBBoxLoading : public USBBBoxTest {
 protected:
  void TearDown() override {
    std::error_code ec;
    // The folder is empty text when a test made no copy; remove_all is then skipped.
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    USBBBoxTest::TearDown();
  }
  // A folder holding a copy of the stand-in with `mode`.
  std::string CopyOfStandIn(mode_t mode) {
    std::string name = (std::filesystem::temp_directory_path() / "usbbbox-driver-XXXXXX").string();
    folder_ = ::mkdtemp(name.data());
    const std::string to = folder_ + "/" + kUSBBBoxDriverName;
    // The mode is set by chmod after copying, because the umask does not apply to chmod and the
    // tests need the exact bits.
    std::filesystem::copy_file(usbbbox_standin::Folder() + "/" + kUSBBBoxDriverName, to);
    ::chmod(to.c_str(), mode);
    return folder_;
  }
  std::string folder_;
};

TEST_F(USBBBoxLoading, AMissingModuleIsReportedAndTheRunGoesOn) {
  usbbbox_test::SetDriverFolder("/nonexistent-folder");
  ASSERT_EQ(UseUSBBBoxRingBuffer(1), 0);
  EXPECT_EQ(ExUSBBBoxInit(), -1);
  EXPECT_EQ(USB_BBOX_ClockStopped, 1);
  EXPECT_EQ(usb_fixture::Alerts(),
            std::vector<std::string>{"USB Button Box Error: Could not find the USB Button Box Driver Module"});
  SDeviceData io{};
  // Later commands fail quietly with -1, so a run can go on without the box.
  EXPECT_EQ(USBBBoxComm("GETKEY", &io), -1);

  // Through the module's start: its own report follows.
  usb_fixture::Alerts().clear();
  messages.clear();
  // The start returns 1 even though no driver was found. The failure shows in one alert and one
  // message, both cleared before so that they can be counted.
  EXPECT_EQ(BBoxInitAndStartUSBTimer(), 1);
  ASSERT_EQ(usb_fixture::Alerts().size(), 1u);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, USBBBoxString(UBIE, ""));
  EXPECT_EQ(BBoxCloseAndStopUSBTimer(), 1);
}

TEST_F(USBBBoxLoading, TheBoxesAnswersToOpening) {
  struct Case {
    int answer;
    const char* alert;
  };
  const std::vector<Case> cases = {
      {ERROR_INTERFACE_ALREADY_OPEN,
       "USB Button Box Error: Device not closed properly, disconnect and reconnect the device"},
      {ERROR_DEVICE_NOT_FOUND, "USB Button Box Error: Can not find the USB Button Box"},
  };
  for (const Case& c : cases) {
    usb_fixture::Alerts().clear();
    usbbbox_standin::SetOpenAnswer(c.answer);
    EXPECT_EQ(InitialiseUSBBBoxBundle(), -1);
    EXPECT_EQ(usb_fixture::Alerts(), std::vector<std::string>{c.alert});
    EXPECT_FALSE(USBBBoxBundleOpen());
  }
  // The earlier refusals leave nothing behind that would keep a later opening from succeeding.
  usbbbox_standin::SetOpenAnswer(ERROR_DEVICE_NO_ERROR);
  EXPECT_EQ(InitialiseUSBBBoxBundle(), 0);
  EXPECT_TRUE(USBBBoxBundleOpen());
  CloseUSBBBoxInterface();
}

TEST_F(USBBBoxLoading, AModuleOthersMayWriteCountsAsMissing) {
  usbbbox_test::SetDriverFolder(CopyOfStandIn(0755));
  EXPECT_EQ(InitialiseUSBBBoxBundle(), 0) << "a module of ours";
  CloseUSBBBoxInterface();
  // Writing by everyone (0777) and by the group alone (0775) are each enough to refuse the module,
  // and the user sees the same alert as for a missing one.
  for (mode_t mode : {0777, 0775}) {
    ::chmod((folder_ + "/" + kUSBBBoxDriverName).c_str(), mode);
    usb_fixture::Alerts().clear();
    EXPECT_EQ(InitialiseUSBBBoxBundle(), -1) << std::oct << mode;
    EXPECT_EQ(usb_fixture::Alerts(),
              std::vector<std::string>{"USB Button Box Error: Could not find the USB Button Box Driver Module"});
  }
  // Nor a link to a module, nor a relative folder.
  std::filesystem::remove(folder_ + "/" + kUSBBBoxDriverName);
  // The link leads to a module that loads under its own path, so it is refused for being a link.
  std::filesystem::create_symlink(usbbbox_standin::Folder() + "/" + kUSBBBoxDriverName,
                                  folder_ + "/" + kUSBBBoxDriverName);
  EXPECT_EQ(InitialiseUSBBBoxBundle(), -1);
  usbbbox_test::SetDriverFolder("standin");
  EXPECT_EQ(InitialiseUSBBBoxBundle(), -1);
}

TEST_F(USBBBoxLoading, TheBoxDriverWithoutABox) {
  usbbbox_test::SetDriverFolder(USBBBoxApplicationFolder());
  // RTLD_NOW makes an unresolved symbol fail at this line, and RTLD_LOCAL keeps the driver's names
  // out of later lookups.
  void* lib = ::dlopen((USBBBoxApplicationFolder() + "/" + kUSBBBoxDriverName).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  for (const char* name : {"OpenDevice", "DeviceComm", "CloseDevice"}) EXPECT_NE(::dlsym(lib, name), nullptr) << name;
  EXPECT_EQ(::dlsym(lib, "BBoxUSBStandInControl"), nullptr);
  auto open = reinterpret_cast<OpenDeviceProc>(::dlsym(lib, "OpenDevice"));
  auto comm = reinterpret_cast<DeviceCommProc>(::dlsym(lib, "DeviceComm"));
  const int result = open();
  // Which of the two comes back depends on the machine: either no device was found or the search
  // itself could not begin.
  EXPECT_TRUE(result == ERROR_DEVICE_NOT_FOUND || result == ERROR_MASTERPORT_CREATION) << result;
  SDeviceData io{};
  EXPECT_EQ(comm('G', &io), ERROR_DEVICE_DISCONNECTED) << "nothing open";
  ::dlclose(lib);
}

}  // namespace
