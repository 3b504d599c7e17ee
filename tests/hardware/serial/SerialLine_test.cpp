// Reading and writing an open line: stamps, quiet and gone peers, writes
// held by flow control, and the closing drain, each bounded.
#include <fcntl.h>
#include <poll.h>
#include <time.h>

#include <thread>

#include "SerialTestSupport.h"
#include "platform/time/Clock.h"

namespace {

// Opens the peer's line raw, reads returning after 0.1 s without data.
int OpenRaw(PtyPeer& peer, bool nonBlocking, tcflag_t iflags = 0) {
  int h = SerialComm_OpenDeviceByName(peer.SlavePath().c_str(), nullptr, nullptr);
  EXPECT_GE(h, 0);
  if (h < 0) return h;
  tSerialDeviceAttributes line;
  EXPECT_EQ(SerialComm_GetAttributes(h, &line), 0);
  // cfmakeraw clears IXON with other input flags, so the caller's iflags are added after it; added
  // before, the XOFF cases would lose their flow control.
  cfmakeraw(&line.attributes_flags);
  line.attributes_flags.c_cc[VMIN] = 0;
  // VTIME counts tenths of a second, and with VMIN 0 a read gives up after that time without data:
  // 1 waits 0.1 s, 0 does not wait.
  line.attributes_flags.c_cc[VTIME] = nonBlocking ? 0 : 1;
  line.attributes_flags.c_iflag |= iflags;
  EXPECT_EQ(SerialComm_SetAttributes(h, &line, TCSANOW), 0);
  // F_SETFL replaces the status flags, so passing 0 clears O_NONBLOCK; were it still set, a read
  // would not wait for VTIME.
  EXPECT_EQ(SerialComm_Fcntl(h, F_SETFL, nonBlocking ? O_NONBLOCK : 0), 0);
  return h;
}

// Counts the calling thread's processor time only, so sleeping and the work of other threads add
// nothing.
double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A read is stamped with the platform's counter, virtual in tests, so the
// stamp is exact; a read that brings nothing leaves the stamp alone.
TEST_F(SerialTest, ABytesReadIsStampedWithThePlatformCounter) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  int h = OpenRaw(peer, false);
  clock_test::UseVirtualClock();
  clock_test::AdvanceMicroseconds(1234567);
  // The virtual clock stands still until it is advanced, so this value, taken before the byte is
  // sent, must equal the stamp exactly.
  const UInt64 at = MicrosecondsNow();
  ASSERT_TRUE(peer.Write({0x5A}));
  unsigned char byte = 0;
  UInt64 stamp = 0;
  EXPECT_EQ(SerialComm_ReadDataStamped(h, &byte, 1, &stamp), 1);
  EXPECT_EQ(byte, 0x5A);
  EXPECT_EQ(stamp, at);
  // Moving the clock exposes a stamp written by the empty read: it would be 500 more than the one
  // kept.
  clock_test::AdvanceMicroseconds(500);
  EXPECT_EQ(SerialComm_ReadDataStamped(h, &byte, 1, &stamp), 0);
  EXPECT_EQ(stamp, at);
  clock_test::UseRealClock();
  SerialComm_CloseDevice(h, 0);
}

TEST_F(SerialTest, AQuietLineGivesNothingAndNoError) {
  for (bool nonBlocking : {false, true}) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    int h = OpenRaw(peer, nonBlocking);
    unsigned char buf[8];
    ::testing::internal::CaptureStderr();
    auto start = Clock::now();
    EXPECT_EQ(SerialComm_ReadData(h, buf, sizeof buf), 0) << nonBlocking;
    double took = SecondsSince(start);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    if (nonBlocking) {
      // The limit is half the blocking line's 0.1 s, so a non-blocking read that sat out that
      // time-out would fail here.
      EXPECT_LT(took, 0.05);
    } else {
      EXPECT_GE(took, 0.09) << "the line's read time-out";
    }
    SerialComm_CloseDevice(h, 0);
  }
}

// A line whose peer is gone answers every read at once; the layer pauses
// instead, so a reading loop costs little, and says so once.
TEST_F(SerialTest, AGoneLineFailsWithoutSpinning) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  int h = OpenRaw(peer, false);
  peer.Close();
  unsigned char buf[8];
  ::testing::internal::CaptureStderr();
  int reads = 0, failed = 0;
  const double cpu = ThreadCpuSeconds();
  auto start = Clock::now();
  while (SecondsSince(start) < 0.3) {
    ++reads;
    if (SerialComm_ReadData(h, buf, sizeof buf) == -1) ++failed;
  }
  const double used = ThreadCpuSeconds() - cpu;
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(failed, reads);
  // At most 32 reads in 0.3 s means at least about 9 ms each on average; the CPU limit below rules
  // out a pause made by busy waiting.
  EXPECT_LE(reads, 32) << "reads did not pause";
  EXPECT_LT(used, 0.05) << "CPU seconds spent reading a gone line for 0.3 s";
  EXPECT_EQ(CountLines(err, "read failed: handle " + std::to_string(h)), 1) << err;
  ::testing::internal::CaptureStderr();
  SerialComm_CloseDevice(h, 0);
  ::testing::internal::GetCapturedStderr();
}

TEST_F(SerialTest, WrittenBytesReachThePeerAsGiven) {
  // Values a line could alter or act on: output processing can turn 0x0A into 0x0D 0x0A, 0x00
  // would end a C string, and 0x13 is XOFF.
  const std::vector<uint8_t> bytes = {0x07, 0xFF, 0xFF, 0x00, 0x0A, 0x0D, 0x13};
  for (bool nonBlocking : {false, true}) {
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    int h = OpenRaw(peer, nonBlocking);
    EXPECT_EQ(SerialComm_WriteData(h, bytes.data(), static_cast<int>(bytes.size())), 7);
    EXPECT_TRUE(peer.WaitForReceived(bytes.size(), std::chrono::seconds(1)));
    EXPECT_EQ(peer.Received(), bytes) << nonBlocking;
    SerialComm_CloseDevice(h, 1);
  }
}

// Waits until the line has no room for output.
bool Held(int h) {
  // The peer's XOFF may take effect a little after it is sent, so the line is polled every 2 ms;
  // with no hold after 1 s the answer is false.
  auto start = Clock::now();
  while (SecondsSince(start) < 1) {
    pollfd p{h, POLLOUT, 0};
    if (poll(&p, 1, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST_F(SerialTest, AHeldWriteWaitsOnlyTheBoundThenReturnsShort) {
  enum Hold { kXoff, kPeerNotReading };
  const struct {
    const char* name;
    Hold hold;
    int32_t boundMs;  // -1: as opened
    int bytes;
    double waits;
  } cases[] = {
      {"XOFF, blocking line", kXoff, 200, 10, 0.2},
      {"XOFF, bound 0", kXoff, 0, 10, 0},
      {"XOFF, bound as opened", kXoff, -1, 10, 1.0},
      {"peer not reading, non-blocking line", kPeerNotReading, 200, 1 << 18, 0.2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    // Without IXON the line would take 0x13 as plain data and never stop. The other hold needs no
    // flag: 1 << 18 is 262144 bytes, meant to be more than the line can buffer while nobody reads.
    int h = c.hold == kXoff ? OpenRaw(peer, false, IXON) : OpenRaw(peer, true);
    if (c.boundMs >= 0) {
      ASSERT_EQ(SerialComm_SetWriteBound(h, c.boundMs), 0);
    }
    std::vector<uint8_t> data(static_cast<size_t>(c.bytes), 0x55);
    if (c.hold == kXoff) {
      ASSERT_TRUE(peer.Write({0x13}));
      // Writing before the hold is in force could let the 10 bytes through and make the short
      // count below fail.
      ASSERT_TRUE(Held(h));
    } else {
      peer.StopReading();
    }
    auto start = Clock::now();
    int written = SerialComm_WriteData(h, data.data(), c.bytes);
    double took = SecondsSince(start);
    EXPECT_GE(written, 0);
    EXPECT_LT(written, c.bytes);
    if (c.hold == kXoff) {
      // Held has already seen that there is no room, so nothing can go out; with a peer that
      // stopped reading, some bytes may fit first.
      EXPECT_EQ(written, 0);
    }
    // For a bound of 200 ms the accepted range is 0.19 s up to 0.7 s: a little slack below for
    // timer rounding, more above for a busy machine.
    EXPECT_GE(took, c.waits * 0.95);
    EXPECT_LT(took, c.waits + 0.5);

    // Let go, and the line takes writes again.
    if (c.hold == kXoff) {
      ASSERT_TRUE(peer.Write({0x11}));
    } else {
      peer.ResumeReading();
    }
    EXPECT_EQ(SerialComm_WriteData(h, data.data(), 10), 10);
    SerialComm_CloseDevice(h, 1);
  }
}

// The probe is a plain function and cannot carry state, so the case's queue length reaches it
// through this global.
int g_queued = 0;
int QueuedProbe(int) { return g_queued; }

// The closing drain waits the bound at most, then discards what is left;
// the settings are put back and the handle closed either way.
TEST_F(SerialTest, TheClosingDrainWaitsOnlyTheBound) {
  // The probe's count never falls, so 64 queued bytes always run into the 100 ms bound. Without
  // the drain flag the wait is the same but goes unreported; an empty queue closes at once.
  const struct {
    int queued;
    int drain;
    bool reported;
    double waits;
  } cases[] = {
      {64, 1, true, 0.1},
      {64, 0, false, 0.1},
      {0, 1, false, 0},
  };
  serial_comm_test::SetOutputQueueProbe(QueuedProbe);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "queued " << c.queued << ", drain " << c.drain);
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    const termios before = peer.SlaveSettings();
    int h = OpenRaw(peer, false);
    ASSERT_EQ(SerialComm_SetWriteBound(h, 100), 0);
    g_queued = c.queued;
    ::testing::internal::CaptureStderr();
    auto start = Clock::now();
    EXPECT_EQ(SerialComm_CloseDevice(h, c.drain), 0);
    double took = SecondsSince(start);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(err, "Could not drain successfully:  handle " + std::to_string(h)), c.reported ? 1 : 0)
        << err;
    EXPECT_GE(took, c.waits * 0.95);
    EXPECT_LT(took, c.waits + 0.4);
    EXPECT_TRUE(SameSettings(peer.SlaveSettings(), before));
    // F_GETFD fails on a closed descriptor, which makes it a test for closing that changes
    // nothing.
    EXPECT_EQ(fcntl(h, F_GETFD), -1);
  }
}

}  // namespace
