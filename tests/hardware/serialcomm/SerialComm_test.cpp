// The serial output module: ports opened from their entries at connect
// and put back at disconnect, the configuration faults that leave no port
// open, and "SerialOut" actions compiled and written to a pty peer.
#include <fcntl.h>

#include <chrono>

#include "SerialCommTestSupport.h"
#include "hardware/serial/SerialTestSupport.h"
#include "hardware/serialcomm/SerialPortSpeed.h"
#include "hardware/serialcomm/SerialPorts.h"

namespace {

using serialcomm_test::PortEntry;

// The line ends in a carriage return, so a test can append further attributes straight after it,
// as the speed and fault cases below do.
std::string Path(const PtyPeer& peer) { return " Path: \"" + peer.SlavePath() + "\"\r"; }

TEST_F(SerialCommTest, APortRunsAtTheSettingsItsEntryGives) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  Ports("Port1", {PortEntry("Port1", Path(peer) + " Speed: 9600\r DataBits: 7\r Parity: EVEN\r StopBits: 2\r")});
  // Read before the connect, because the module changes the device's settings; the comparison
  // after Disconnect needs the state from before.
  const termios original = peer.SlaveSettings();
  ::testing::internal::CaptureStderr();
  const OConnectParams p = Connect();
  ::testing::internal::GetCapturedStderr();
  EXPECT_STREQ(p.default_dur, "SELF_TERMINATE");
  EXPECT_EQ(p.handles_own_dur, 1);
  EXPECT_EQ(messages.count(), 0u);
  ASSERT_NE(SerialDevList, nullptr);
  ASSERT_EQ(SerialDevList->count, 1);

  // A pseudo-terminal keeps neither parity nor a character size, so those
  // are checked on the settings the module asks for.
  const tSerialDev* dev = GetSerialDevByName(SerialDevList, "Port1", nullptr);
  ASSERT_NE(dev, nullptr);
  // Zeroed first, so the flags checked below can only come from SerialPortLineSettings.
  termios asked{};
  SerialPortLineSettings(&asked, &dev->portAttrs);
  EXPECT_EQ(asked.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
  EXPECT_TRUE(asked.c_cflag & PARENB);

  const termios t = peer.SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  EXPECT_EQ(cfgetispeed(&t), B9600);
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  // Even parity leaves PARODD clear. The entry has no Control attribute, so CRTSCTS is off here,
  // and the next mask shows IXON and IXOFF off too.
  EXPECT_FALSE(t.c_cflag & (PARODD | CRTSCTS));
  EXPECT_EQ(t.c_iflag & (ICRNL | IGNPAR | IXON | IXOFF), static_cast<tcflag_t>(ICRNL | IGNPAR));

  Disconnect();
  // Disconnect must clear the list as well as close the ports, since the tests take a null
  // SerialDevList to mean that nothing is open.
  EXPECT_EQ(SerialDevList, nullptr);
  EXPECT_TRUE(SameSettings(peer.SlaveSettings(), original)) << "the settings the device had are back";
}

TEST_F(SerialCommTest, SpeedsWithoutAConstantAreSetAsNumbers) {
  // termios has no B constant for these speeds, so the result is read back as a plain number and
  // compared with the entry's text.
  for (const char* speed : {"7200", "14400", "28800", "76800"}) {
    // A new pty for each speed, so a value left by the round before cannot make this one pass.
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    Ports("Port1", {PortEntry("Port1", Path(peer) + " Speed: " + speed + "\r Control: SW\r")});
    ::testing::internal::CaptureStderr();
    Connect();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(SerialPort_GetSpeed(peer.SlaveFd()), std::atoi(speed)) << speed;
    // "Control: SW" turns on software flow control in both directions, so both flags must be set.
    EXPECT_EQ(peer.SlaveSettings().c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    Disconnect();
  }
}

TEST_F(SerialCommTest, AnEntryThatIsNotAcceptedLeavesNoPortOpen) {
  PtyPeer good, bad;
  ASSERT_TRUE(good.Ok() && bad.Ok());
  // Each case breaks Port2 in another way: a parity word in lower case where EVEN is accepted, two
  // numbers for one speed, a path to no device, and no path at all. The first three are reported
  // as an unrecognized attribute, the last with a text of its own.
  const struct {
    std::string badEntry;
    const char* stderrText;
  } cases[] = {
      {Path(bad) + " Parity: even\r", "GetAllSerialPortAttrs - Unrecognized attribute (Parity) for port Port2\n"},
      {Path(bad) + " Speed: 19200 9600\r", "GetAllSerialPortAttrs - Unrecognized attribute (Speed) for port Port2\n"},
      {" Path: \"/no/such/device\"\r", "GetAllSerialPortAttrs - Unrecognized attribute (Path) for port Port2\n"},
      {" Speed: 9600\r", "GetAllSerialPortAttrs - Device path attribute not specified: Port2 (Path)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.badEntry);
    messages.clear();
    // The sound port is named first, so the fault in Port2 comes up when Port1 has already been
    // dealt with and has to be undone.
    Ports("Port1 Port2", {PortEntry("Port1", Path(good)), PortEntry("Port2", c.badEntry)});
    const termios before = good.SlaveSettings();
    ::testing::internal::CaptureStderr();
    Connect();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.stderrText), std::string::npos) << err;
    // The user sees one general message however the entry failed; the exact cause goes to stderr
    // only.
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().header, "Serial Port error");
    EXPECT_EQ(messages.last().text, "Unable to initialize any serial device!\nSee error console for details...");
    EXPECT_EQ(SerialDevList, nullptr);
    EXPECT_EQ(ObjList_GetSize(&OTTYs), records) << "the first port was closed again";
    EXPECT_TRUE(SameSettings(good.SlaveSettings(), before));
  }

  messages.clear();
  // Nowhere is listed in SerialPorts but has no entry in the script, which is a different fault
  // from an entry with a bad attribute.
  Ports("Port1 Nowhere", {PortEntry("Port1", Path(good))});
  ::testing::internal::CaptureStderr();
  Connect();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("GetSerialDevList - Undefined port: Nowhere\n"),
            std::string::npos);
  EXPECT_EQ(messages.count(), 1u);

  messages.clear();
  // Ports put SerialPorts into this map, so clearing it takes the attribute away while the script
  // stays loaded.
  serialcomm_test::Attribs().clear();
  ::testing::internal::CaptureStderr();
  Connect();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("GetSerialDevList - no SerialPorts exp attribute defined!\n"),
            std::string::npos);
  EXPECT_EQ(messages.count(), 1u);
}

TEST_F(SerialCommTest, ASecondEntryForOneDeviceIsSkippedAndTheOthersOpen) {
  PtyPeer one, two;
  ASSERT_TRUE(one.Ok() && two.Ok());
  // Traced by name: A opens the first device, B names that same device and is reported, the second
  // A is passed over without a word, and C opens the second device. That makes two ports added and
  // one duplicate line.
  Ports("A B A C", {PortEntry("A", Path(one)), PortEntry("B", Path(one)), PortEntry("C", Path(two))});
  ::testing::internal::CaptureStderr();
  Connect();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(CountLines(err, "GetSerialDevList - Duplicated port: B\n"), 1) << err;
  EXPECT_EQ(CountLines(err, "Duplicated port"), 1) << "a name given twice is skipped quietly";
  EXPECT_EQ(CountLines(err, "GetSerialDevList - PORT added: "), 2);
  EXPECT_EQ(messages.count(), 0u);
  ASSERT_NE(SerialDevList, nullptr);
  EXPECT_EQ(SerialDevList->count, 2);
  EXPECT_NE(GetSerialDevByName(SerialDevList, "A", nullptr), nullptr);
  // The device is open, but only under the name A; an action that names B would not find a port.
  EXPECT_EQ(GetSerialDevByName(SerialDevList, "B", nullptr), nullptr);
  EXPECT_NE(GetSerialDevByName(SerialDevList, "C", nullptr), nullptr);
  Disconnect();
}

// Written bytes reach the peer; the compile faults are shown and leave
// an action that writes nothing.
TEST_F(SerialCommTest, AnActionWritesItsBytesToItsPort) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  Ports("Port1", {PortEntry("Port1", Path(peer))});
  ::testing::internal::CaptureStderr();
  Connect();
  ::testing::internal::GetCapturedStderr();

  SInt16 paramc = 0;
  Ptr* params = Compile({"Port1", "AB\\0D0A\\"}, &paramc);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(paramc, 2);
  Run(params, paramc);
  // The bytes cross the pty to the peer in their own time, so the test waits for the count before
  // it compares them.
  EXPECT_TRUE(peer.WaitForReceived(4, std::chrono::seconds(2)));
  EXPECT_EQ(peer.Received(), (std::vector<uint8_t>{0x41, 0x42, 0x0D, 0x0A}));
  EXPECT_EQ(messages.count(), 0u);

  // The single backslash opens a hexadecimal section that holds no digits, so it yields no bytes
  // and counts as a parsing failure, while an empty text is reported as missing data. An empty
  // port name is shown as a question mark.
  const struct {
    std::vector<std::string> texts;
    const char* message;
  } faults[] = {
      {{"Nope", "x"}, "[Trial 1, Event '']\nUndefined serial port (Nope)"},
      {{"", "x"}, "[Trial 1, Event '']\nUndefined serial port (?)"},
      {{"Port1", ""}, "[Trial 1, Event '']\nNeed data to write out..."},
      {{"Port1", "\\"}, "[Trial 1, Event '']\nParsing failed or bad data format: '\\'(...)"},
      {{"Port1"}, "[Trial 1, Event '']\nSerialOut needs two parameters: a port and the data to write"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.message);
    messages.clear();
    // Compile sets paramc to the number of texts before it asks the module, so the 0 expected
    // below shows that the module reset it.
    params = Compile(f.texts, &paramc);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(paramc, 0);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().header, "Serial Port error");
    EXPECT_EQ(messages.last().icon, 2);
    EXPECT_EQ(messages.last().text, f.message);
    // An action that failed to compile is still run, with null parameters and a count of 0; the
    // byte count after the loop shows that it wrote nothing.
    Run(params, paramc);
  }
  EXPECT_EQ(peer.Received().size(), 4u);
  Disconnect();
}

TEST_F(SerialCommTest, APortWhosePeerStopsReadingFailsTheWriteAtOnce) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  Ports("Port1", {PortEntry("Port1", Path(peer))});
  ::testing::internal::CaptureStderr();
  Connect();
  ::testing::internal::GetCapturedStderr();
  SInt16 paramc = 0;
  // At 2000 bytes a run, the 500 runs below could send 1,000,000 bytes, far more than a pty
  // queues, so some write has to find it full.
  Ptr* params = Compile({"Port1", std::string(2000, 'x')}, &paramc);
  ASSERT_NE(params, nullptr);
  peer.StopReading();
  const auto start = std::chrono::steady_clock::now();
  // Stops at the first message, so the time measured covers the writes that fitted and the one
  // that failed.
  for (int i = 0; i < 500 && messages.count() == 0; ++i) Run(params, paramc);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "no write waited";
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "[Trial 1, Event '']\nFailed to write on serial port 'Port1'");
  // The peer reads again before the disconnect, so the port is not closed against a full queue.
  peer.ResumeReading();
  Disconnect();
}

TEST_F(SerialCommTest, OnlyTheNameSerialOutGetsTheActionCode) {
  // Case does not matter but the whole name must match: SerialOut2 begins with the right name and
  // still gets 0.
  for (const auto& [name, code] : std::vector<std::pair<std::string, SInt32>>{
           {"SerialOut", 'Sero'}, {"SERIALOUT", 'Sero'}, {"serialout", 'Sero'}, {"SerialOut2", 0}, {"", 0}}) {
    GetMsgCodeStruct ask{const_cast<char*>(name.c_str()), 0};
    SendQORXInGroup(id, 0, 1, kQORXStringMessage, 0, &ask);
    EXPECT_EQ(ask.msgCode, code) << name;
  }
}

}  // namespace
