// The two searches of the layer on pseudo-terminals: the Button Box (the
// user is asked to press, the first device that sends is the box) and the
// Net Station host (the device that answers the query with 'I'). The
// Button Box's notes are answered with Return on the headless desktop.
#include <fcntl.h>

#include <memory>

#include "SerialTestSupport.h"
#include "hardware/serial/BBoxSerialModule.h"
#include "hardware/serial/NetStationSerialModule.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

namespace {

constexpr UInt8 kKeyReturn = 36;

// The settings the box's driver passes: one stop bit, odd parity.
const tBBoxSerialParam kBoxParams = {0, static_cast<int16_t>(PARENB | PARODD)};

// A box that presses once the search has set its line up and waits.
bool SearchWaiting(const termios& t) {
  return !(t.c_lflag & ICANON) && t.c_cc[VTIME] == 10 && cfgetispeed(&t) == B19200;
}

class SerialSearchTest : public SerialTest {
 protected:
  void SetUp() override {
    SerialTest::SetUp();
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    input_ = std::make_unique<InputDriver>();
  }
  void TearDown() override {
    input_.reset();
    ResetEventState();
    clock_test::UseRealClock();
    SerialTest::TearDown();
  }
  // Answers the next `n` alerts.
  void AnswerAlerts(int n) {
    for (int i = 0; i < n; ++i) input_->PressKey(kKeyReturn, 0, TickCount() + 2 + 10 * static_cast<UInt32>(i), 0);
  }
  std::unique_ptr<InputDriver> input_;
};

// The line the box is left with, and the one it had back after the close.
// The pseudo-terminal driver keeps no parity-enable bit, so that bit is
// checked on the settings the search makes.
TEST_F(SerialSearchTest, TheBoxLineIsSetUpAndPutBack) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  const termios before = peer.SlaveSettings();
  peer.WriteWhen({0x01}, SearchWaiting);
  AnswerAlerts(2);
  int h = BBoxSerial_OpenDevice(peer.SlavePath().c_str(), &kBoxParams);
  ASSERT_GE(h, 0);
  EXPECT_EQ(input_->Pending(), 0u) << "both notes were shown and answered";

  const termios t = peer.SlaveSettings();
  EXPECT_EQ(cfgetispeed(&t), B19200);
  EXPECT_EQ(cfgetospeed(&t), B19200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & PARODD);
  EXPECT_FALSE(t.c_cflag & CSTOPB);
  EXPECT_EQ(t.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 1);
  EXPECT_EQ(fcntl(h, F_GETFL) & O_NONBLOCK, 0) << "reads wait for the time-out";
  termios made = before;
  BBoxLineSettings(&made, &kBoxParams, 1);
  EXPECT_EQ(made.c_cflag & (PARENB | PARODD | CSTOPB), static_cast<tcflag_t>(PARENB | PARODD));

  SerialComm_CloseDevice(h, 0);
  EXPECT_TRUE(SameSettings(peer.SlaveSettings(), before));
}

TEST(BBoxLineSettings, StopBitsAndParityAreTheCallers) {
  const struct {
    tBBoxSerialParam prm;
    tcflag_t expected;
  } cases[] = {
      {{0, 0}, 0},
      {{static_cast<int16_t>(CSTOPB), 0}, CSTOPB},
      {{0, static_cast<int16_t>(PARENB)}, PARENB},
      {{static_cast<int16_t>(CSTOPB), static_cast<int16_t>(PARENB | PARODD)}, CSTOPB | PARENB | PARODD},
  };
  for (const auto& c : cases) {
    termios t{};
    t.c_cflag = CSTOPB | PARENB | PARODD | CS7;  // whatever the device had
    BBoxLineSettings(&t, &c.prm, 10);
    EXPECT_EQ(t.c_cflag & (CSTOPB | PARENB | PARODD), c.expected);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL | CRTSCTS), static_cast<tcflag_t>(CREAD | CLOCAL | CRTSCTS));
    EXPECT_EQ(t.c_cc[VTIME], 10);
  }
}

// The search's presses are read away before the box is handed over, and a
// device that stays silent for the second is put back and passed over.
TEST_F(SerialSearchTest, TheSearchTakesTheDeviceThatSendsAndReadsThePressesAway) {
  PtyPeer pressing, silent;
  ASSERT_TRUE(pressing.Ok() && silent.Ok());
  FakeDeviceRoot root;
  root.Link("ttyUSB0", pressing.SlavePath());
  root.Link("ttyUSB1", silent.SlavePath());
  const termios silentBefore = silent.SlaveSettings();
  pressing.WriteWhen({0x01, 0x00, 0x01, 0x00}, SearchWaiting);
  // A press made while "found" is on screen.
  pressing.WriteWhen({0x02}, [](const termios& t) { return !(t.c_lflag & ICANON) && t.c_cc[VTIME] == 1; });
  AnswerAlerts(2);
  auto start = Clock::now();
  int h = BBoxSerial_OpenDevice(nullptr, &kBoxParams);
  double took = SecondsSince(start);
  ASSERT_GE(h, 0);
  EXPECT_EQ(PathOf(h), pressing.SlavePath());
  EXPECT_GE(took, 0.95) << "the silent device had its second";
  EXPECT_TRUE(SameSettings(silent.SlaveSettings(), silentBefore));
  unsigned char byte;
  EXPECT_EQ(SerialComm_ReadData(h, &byte, 1), 0) << "a press of the search reached the caller";
  SerialComm_CloseDevice(h, 0);
}

TEST_F(SerialSearchTest, NoDeviceSendingMeansNoBox) {
  PtyPeer silent;
  ASSERT_TRUE(silent.Ok());
  const termios before = silent.SlaveSettings();
  AnswerAlerts(1);
  ::testing::internal::CaptureStderr();
  auto start = Clock::now();
  EXPECT_EQ(BBoxSerial_OpenDevice(silent.SlavePath().c_str(), &kBoxParams), -1);
  double took = SecondsSince(start);
  ::testing::internal::GetCapturedStderr();
  EXPECT_GE(took, 0.95);
  EXPECT_LT(took, 2.0);
  EXPECT_TRUE(SameSettings(silent.SlaveSettings(), before));
  EXPECT_EQ(BBoxSerial_OpenDevice(silent.SlavePath().c_str(), nullptr), -1) << "no parameters";
}

// Only an upper-case 'I' is the host's answer.
TEST_F(SerialTest, TheHostIsTheDeviceThatAnswersTheQueryWithI) {
  const struct {
    std::vector<uint8_t> reply;
    bool taken;
  } cases[] = {{{'I', '1'}, true}, {{'i', '1'}, false}, {{'Z'}, false}, {{}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reply.begin(), c.reply.end()));
    PtyPeer host;
    ASSERT_TRUE(host.Ok());
    const termios before = host.SlaveSettings();
    if (!c.reply.empty()) host.ReplyTo({'Q', 'M', 'A', 'C', '-'}, c.reply);
    ::testing::internal::CaptureStderr();
    int h = NetStationSerial_OpenDevice(host.SlavePath().c_str());
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.Received(), (std::vector<uint8_t>{'Q', 'M', 'A', 'C', '-'}));
    if (!c.taken) {
      EXPECT_EQ(h, -1);
      EXPECT_TRUE(SameSettings(host.SlaveSettings(), before));
      continue;
    }
    ASSERT_GE(h, 0);
    const termios t = host.SlaveSettings();
    EXPECT_EQ(cfgetospeed(&t), B57600);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & (PARENB | PARODD | CRTSCTS | HUPCL));
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0) << "reads never wait";
    SerialComm_CloseDevice(h, 1);
    EXPECT_TRUE(SameSettings(host.SlaveSettings(), before));
  }
}

}  // namespace
