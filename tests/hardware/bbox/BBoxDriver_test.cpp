// The driver on a pty peer: opening and closing, the output lines on the
// wire, input bytes becoming stamped events, the full ring, the box clock,
// the input wait, a peer that goes away, and the refusals.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "BBoxTestSupport.h"

namespace {

using bbox_fixture::Alerts;

// Runs the driver against a PtyPeer in place of a box and checks return codes, wire bytes, queued
// events and reported messages. Most tests open the driver with OpenOn, write bytes from the peer,
// wait for the polling thread to queue the resulting events, and then take them or ask ExInput.
// The driver's state is global (OutState, g_BBoxRing, gBBoxHandle and flags such as g_bMyExInit),
// so tests set what they depend on and close with ExEnd. Tests of time move the clock by hand and
// expect exact milliseconds.
int CountLines(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class BBoxDriverTest : public BBoxTest {};

// Empties the ring and keeps the states in the order they were taken. Comparing the whole list
// also catches an event too many, which a check of single entries would miss.
std::vector<SInt16> TakeStates() {
  std::vector<SInt16> states;
  bbox_states e;
  while (GetBBoxEvent(0, &e)) states.push_back(e.state);
  return states;
}

TEST_F(BBoxDriverTest, OpeningTakesTheLineAndClosingGivesItBack) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  // The settings are read before the driver touches the line, so the end of the test can show that
  // closing restored the speed, the control flags and the read timeout.
  const termios before = peer.SlaveSettings();
  ASSERT_TRUE(OpenOn(peer));
  EXPECT_EQ(ClockStopped, 0);
  EXPECT_TRUE(BBoxPollThreadRunning());
  EXPECT_EQ(input->Pending(), 0u) << "the search's two notes were shown";

  // Clearing here makes the count of 1 below belong to the refused second open alone.
  messages.clear();
  EXPECT_EQ(ExInit(peer.SlavePath().c_str()), -1) << "already open";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Button Box Error");
  EXPECT_EQ(messages.last().text, BBoxString(ERC, "?"));
  EXPECT_EQ(gBBoxHandle >= 0, true) << "the open box is left as it was";

  EXPECT_EQ(ExEnd(), 0);
  EXPECT_EQ(ClockStopped, 1);
  EXPECT_FALSE(BBoxPollThreadRunning());
  EXPECT_EQ(gBBoxHandle, -1);
  const termios after = peer.SlaveSettings();
  EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
  EXPECT_EQ(after.c_cflag, before.c_cflag);
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
  EXPECT_EQ(ExEnd(), 0) << "closing a closed box is harmless";
}

TEST_F(BBoxDriverTest, OutputBytesOnTheWire) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  ASSERT_TRUE(OpenOn(peer));
  const struct {
    const char* what;
    UInt8 stateBefore;
    SInt16 line, mode;
    SInt16 result;
    std::vector<uint8_t> wire;
    UInt8 stateAfter;
  } cases[] = {
      {"0xFF copied goes twice", 0x00, 0xFF, COPY_MODE, 0, {0xFF, 0xFF}, 0xFF},
      {"line 3 asserted", 0x01, -3, ASSERT_MODE, 0, {0x05}, 0x05},
      {"line 2 copied: nothing", 0x01, -2, COPY_MODE, -1, {}, 0x01},
      {"line 8 deasserted", 0xFF, -8, DEASSERT_MODE, 0, {0x7F}, 0x7F},
      {"a byte flipped", 0x0F, 0x3C, XOR_MODE, 0, {0x33}, 0x33},
      {"line 9 names none", 0x01, -9, ASSERT_MODE, -1, {}, 0x01},
      {"the high byte is dropped", 0x00, 0x0102, COPY_MODE, 0, {0x02}, 0x02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutState = c.stateBefore;
    peer.ClearReceived();
    EXPECT_EQ(ExOutput(c.line, c.mode), c.result);
    EXPECT_EQ(Sent(peer, c.wire.size()), c.wire);
    EXPECT_EQ(OutState, c.stateAfter);
  }
  // XOR twice puts the lines back.
  OutState = 0x21;
  // Flipping 0x04 turns 0x21 into 0x25, and the second flip brings back 0x21; both bytes go out.
  peer.ClearReceived();
  ExOutput(4, XOR_MODE);
  ExOutput(4, XOR_MODE);
  EXPECT_EQ(Sent(peer, 2), (std::vector<uint8_t>{0x25, 0x21}));
  EXPECT_EQ(messages.count(), 0u);

  EXPECT_EQ(ExOutput(1, 4), -1);
  EXPECT_EQ(messages.last().text, "Unknown Button Box output mode (in ExOutput).{BB3}");
  ExEnd();
  messages.clear();
  EXPECT_EQ(ExOutput(1, COPY_MODE), -1);
  EXPECT_EQ(messages.last().text, "The Button Box is not running (in ExOutput).{BB2}");
}

TEST_F(BBoxDriverTest, InputChangesBecomeStatesWithTheLinesReleased) {
  // The low byte of a state holds the lines on now, the high byte those this change released.
  // Going from 0x03 to 0x02 releases bit 0, so the state is 0x0102. The leading 0x00 of the first
  // case matches the idle lines and makes no event.
  const struct {
    std::vector<uint8_t> bytes;
    std::vector<SInt16> states;
    const char* why;
  } cases[] = {
      {{0x00, 0x01, 0x01, 0x03, 0x02}, {0x0001, 0x0003, 0x0102}, "a repeated byte is no change"},
      {{0x80, 0x00}, {0x0080, static_cast<SInt16>(0x8000)}, "line 8's release is the sign bit"},
      {{0x41, 0x01, 0x00}, {0x0041, 0x4001, 0x0100}, "the voice key ends"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    PtyPeer peer;
    ASSERT_TRUE(peer.Ok());
    ASSERT_TRUE(OpenOn(peer));
    ASSERT_TRUE(peer.Write(c.bytes));
    ASSERT_TRUE(WaitForEvents(static_cast<SInt32>(c.states.size())));
    // The wait above needs only the expected number of events; the extra 20 ms gives a surplus one
    // time to show up in the comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(TakeStates(), c.states);
    ExEnd();
  }
}

TEST_F(BBoxDriverTest, TheSetupDialogsStatesCarryNoReleasedLines) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  ASSERT_TRUE(OpenOn(peer));
  // With this flag set the high byte stays empty: 0x03 followed by 0x02 gives 0x0002, where a
  // normal run gives 0x0102.
  g_bMyExInit.store(true);
  ASSERT_TRUE(peer.Write({0x03, 0x02}));
  ASSERT_TRUE(WaitForEvents(2));
  EXPECT_EQ(TakeStates(), (std::vector<SInt16>{0x0003, 0x0002}));
  ExEnd();
  EXPECT_FALSE(g_bMyExInit.load()) << "the close clears it";
}

// 256 entries and nobody taking: the newest 255 stay, one is counted.
TEST_F(BBoxDriverTest, UnpolledChangesFillTheRingAndTheOldestGoes) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  ASSERT_TRUE(OpenOn(peer));
  std::vector<uint8_t> bytes;
  // Press and release alternate, since a repeated byte would be no change. The 256 bytes thus make
  // 256 changes, one more than the ring keeps unread.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i % 2 ? 0x00 : 0x01));
  ASSERT_TRUE(peer.Write(bytes));
  const auto start = std::chrono::steady_clock::now();
  while (g_BBoxRing.bbox_overflow.load() < 1 && bbox_fixture::Seconds(start) < 3)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(g_BBoxRing.bbox_overflow.load(), 1);
  EXPECT_EQ(BBoxRingUnread(&g_BBoxRing), 255);
  bbox_states oldest{};
  ASSERT_TRUE(GetBBoxEvent(-1, &oldest));
  // The lost entry is the first press, 0x0001, so the oldest one left is the release that followed
  // it.
  EXPECT_EQ(oldest.state, 0x0100) << "the first press went";
  EXPECT_EQ(FlushBBoxEvents(), 0);
  EXPECT_EQ(g_BBoxRing.bbox_overflow.load(), 0);
  EXPECT_EQ(BBoxRingUnread(&g_BBoxRing), 0);
  ExEnd();
}

// Stamps are taken as the byte is read, on the box clock while the box is
// the timer, else on the run-time clock.
TEST_F(BBoxDriverTest, EventsAreStampedAsTheByteIsRead) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  ASSERT_TRUE(OpenOn(peer));
  BBoxStatusRec.timrConnected.store(true);
  SetTim(0);
  // The clock moves before the byte is written, as the stamp is taken at the read. 1234567
  // microseconds are 1234 whole milliseconds; the fraction is dropped.
  clock_test::AdvanceMicroseconds(1234567);
  ASSERT_TRUE(peer.Write({0x01}));
  ASSERT_TRUE(WaitForEvents(1));
  bbox_states e{};
  ASSERT_TRUE(GetBBoxEvent(0, &e));
  EXPECT_EQ(e.time, 1234u);

  BBoxStatusRec.timrConnected.store(false);
  SetMillisecs(5000);
  clock_test::AdvanceMicroseconds(250000);
  ASSERT_TRUE(peer.Write({0x00}));
  ASSERT_TRUE(WaitForEvents(1));
  ASSERT_TRUE(GetBBoxEvent(0, &e));
  EXPECT_EQ(e.time, 5250u) << "the run-time clock";
  ExEnd();
}

TEST_F(BBoxDriverTest, TheBoxClockCountsFromItsSetting) {
  SetTim(1000);
  EXPECT_EQ(GetTim(), 1000u);
  clock_test::AdvanceMicroseconds(2500);
  EXPECT_EQ(GetTim(), 1002u);
  // Two milliseconds past the highest 32-bit value wrap round through 0 to 1.
  SetTim(0xFFFFFFFFu);
  clock_test::AdvanceMicroseconds(2000);
  EXPECT_EQ(GetTim(), 1u) << "the low 32 bits";
}

TEST_F(BBoxDriverTest, TheRingIsSetUpOnlyWhileTheBoxIsClosed) {
  EXPECT_EQ(UseBBoxRingBuffer(-1), -1);
  // Size 0 is accepted and leaves no ring, which is the state the two messages below need. The
  // order of the calls matters from here on: the ring of 5 must exist for the next request to be
  // refused, and that refusal must have removed it before the box opens with its own ring of 256.
  EXPECT_EQ(UseBBoxRingBuffer(0), 0);
  messages.clear();
  bbox_states e{};
  EXPECT_FALSE(GetBBoxEvent(0, &e));
  EXPECT_EQ(messages.last().text, "The Button Box's event buffer is not set up (in GetBBoxEvent).{BB10}");
  EXPECT_EQ(FlushBBoxEvents(), -1);
  EXPECT_EQ(messages.last().text, "The Button Box's event buffer is not set up (in FlushBBoxEvents).{BB10}");
  EXPECT_EQ(UseBBoxRingBuffer(5), 0);
  EXPECT_EQ(g_BBoxRing.bbox_ringsize, 5);
  EXPECT_EQ(UseBBoxRingBuffer(1), -1) << "a ring exists";
  EXPECT_EQ(g_BBoxRing.bbox_state_table, nullptr) << "and the refusal stopped the box";

  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  ASSERT_TRUE(OpenOn(peer));
  EXPECT_EQ(g_BBoxRing.bbox_ringsize, 256);
  EXPECT_EQ(UseBBoxRingBuffer(1), -1) << "the box is open";
  EXPECT_EQ(ClockStopped, 1) << "and was stopped";
}

// The input wait takes the change the polling thread saw.
TEST_F(BBoxDriverTest, TheInputWaitAnswersPressesReleasesAndTimeOuts) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  ASSERT_TRUE(OpenOn(peer));
  g_bMyExInit.store(true);
  // The mask goes in as the lines asked about and comes back as those of them that are on. With
  // 0x02 on, 0x07 gives 0x02; with 0x06 on, 0x04 gives 0x04 and 0x01 gives 0x00.
  UInt8 mask = 0x07;
  UInt32 time = 0;
  SInt16 timedOut = -1;
  ASSERT_TRUE(peer.Write({0x02}));
  ASSERT_TRUE(WaitForEvents(1));
  EXPECT_EQ(ExInput(bbox_WAIT_FOR_CHANGE, 0, 0, &mask, &time, &timedOut), 0);
  EXPECT_EQ(mask, 0x02) << "a limit of 0 answers the lines on now";
  EXPECT_EQ(timedOut, 0);

  // A change seen before the call stays for a negative select.
  ASSERT_TRUE(peer.Write({0x06}));
  // The test has taken nothing from the ring, so the first event still counts and the wait is for
  // two.
  ASSERT_TRUE(WaitForEvents(2));
  mask = 0x04;
  EXPECT_EQ(ExInput(-bbox_WAIT_FOR_PRESS, 1, 0, &mask, &time, &timedOut), 0);
  EXPECT_EQ(mask, 0x04);
  EXPECT_EQ(timedOut, 0);

  // Nothing comes: the limit passes on the box clock.
  mask = 0x01;
  const UInt32 start = GetTim();
  EXPECT_EQ(ExInput(bbox_WAIT_FOR_RELEASE, 0, 8, &mask, &time, &timedOut), 0);
  EXPECT_EQ(timedOut, 1);
  EXPECT_EQ(mask, 0x00) << "line 1 is off";
  EXPECT_EQ(time - start, 8u);

  // Refused are a select of 0 or 4, negative seconds even with milliseconds to spare, and a mask
  // that names no line.
  const struct {
    SInt16 select, secs, msecs;
    UInt8 mask;
  } refused[] = {{0, 0, 0, 1}, {4, 0, 0, 1}, {bbox_WAIT_FOR_PRESS, -1, 5, 1}, {bbox_WAIT_FOR_PRESS, 0, 0, 0}};
  for (const auto& r : refused) {
    mask = r.mask;
    EXPECT_EQ(ExInput(r.select, r.secs, r.msecs, &mask, &time, &timedOut), -1);
  }
  ExEnd();
}

// A change stamped 0 is a change: the sequence, not the time, tells.
TEST_F(BBoxDriverTest, AChangeAtTimeZeroIsTaken) {
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  ASSERT_TRUE(OpenOn(peer));
  g_bMyExInit.store(true);
  BBoxStatusRec.timrConnected.store(true);
  SetTim(0);
  ASSERT_TRUE(peer.Write({0x01}));
  ASSERT_TRUE(WaitForEvents(1));
  UInt8 mask = 0x01;
  // 99 and -1 are values the call must overwrite; a time left at 99 would show that the stamp of 0
  // was not delivered.
  UInt32 time = 99;
  SInt16 timedOut = -1;
  EXPECT_EQ(ExInput(-bbox_WAIT_FOR_PRESS, 0, 5, &mask, &time, &timedOut), 0);
  EXPECT_EQ(timedOut, 0);
  EXPECT_EQ(mask, 0x01);
  EXPECT_EQ(time, 0u);
  ExEnd();
}

// A peer gone mid-run costs the polling thread almost nothing and the
// close is quick.
TEST_F(BBoxDriverTest, APeerThatGoesAwayCostsLittleAndTheCloseIsQuick) {
  auto peer = std::make_unique<PtyPeer>();
  ASSERT_TRUE(peer->Ok());
  ASSERT_TRUE(OpenOn(*peer));
  ::testing::internal::CaptureStderr();
  // Close also joins the peer's own thread, so the processor time measured below does not include
  // its polling. The measure covers the whole process, and 0.05 s in one second allows 5 percent
  // of a core.
  peer->Close();
  timespec cpu0;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  timespec cpu1;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
  const double cpu =
      static_cast<double>(cpu1.tv_sec - cpu0.tv_sec) + static_cast<double>(cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
  EXPECT_LT(cpu, 0.05) << "the thread spins on a dead line";
  const auto start = std::chrono::steady_clock::now();
  ExEnd();
  EXPECT_LT(bbox_fixture::Seconds(start), 0.2);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The failure is reported once, not on each pass of the polling loop.
  EXPECT_EQ(CountLines(err, "read failed"), 1) << err;
}

TEST_F(BBoxDriverTest, NoBoxShowsTheStopAlert) {
  PtyPeer silent;
  ASSERT_TRUE(silent.Ok());
  // The answers are queued beforehand because ExInit runs on this thread and the test cannot act
  // until it returns.
  AnswerAlerts(2);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ExInit(silent.SlavePath().c_str()), -1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Button Box Error: Can not find the Button Box\n"});
  EXPECT_EQ(ClockStopped, 1);
  EXPECT_FALSE(BBoxPollThreadRunning());
}

// Another program holds the line: it cannot be had, and nothing of it is
// kept. Root may claim a held line, so the check needs another user.
TEST_F(BBoxDriverTest, AHeldLineIsNotOpened) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens a held line";
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  const int holder = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(ioctl(holder, TIOCEXCL), 0);
  // The number of open-line records is taken before the attempt, so a record left behind by the
  // failed open would show.
  const int32_t records = ObjList_GetSize(&OTTYs);
  AnswerAlerts(2);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ExInit(peer.SlavePath().c_str()), -1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ObjList_GetSize(&OTTYs), records);
  // The exclusive mark belongs to the terminal, which the peer's slave descriptor keeps alive, so
  // closing the holder alone would not lift it.
  ioctl(holder, TIOCNXCL);
  close(holder);
}

// The polling thread is shared with the USB box: while it runs for the
// other box, this one does not start, and its close leaves that thread be.
std::atomic<bool> otherBoxPolled{false};
// Stands in for the other box's polling: it notes that it ran, then idles until a stop is
// requested. The flag is atomic because the test reads it from another thread.
void OtherBoxLoop() {
  otherBoxPolled.store(true);
  while (!BBoxPollStopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(BBoxDriverTest, TheOtherBoxPollingRefusesTheStart) {
  ASSERT_EQ(StartBBoxPollThread(OtherBoxLoop), 0);
  EXPECT_EQ(StartBBoxPollThread(OtherBoxLoop), -1);
  PtyPeer peer;
  ASSERT_TRUE(peer.Ok());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ExInit(peer.SlavePath().c_str()), -1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("The other Button Box is running"), std::string::npos);
  EXPECT_EQ(ClockStopped, 1);
  EXPECT_TRUE(Alerts().empty()) << "no search was made";
  ExEnd();
  EXPECT_TRUE(BBoxPollThreadRunning()) << "the other box's thread is not this box's to stop";
  // ExEnd leaves this thread running, so the test has to stop it itself or it would still hold the
  // shared polling slot in later tests.
  StopBBoxPollThread();
  EXPECT_FALSE(BBoxPollThreadRunning());
  EXPECT_TRUE(otherBoxPolled.load());
}

TEST(BBoxMiniSprintf, TheReportsFormatter) {
  // %s takes the text, %d the number, and %% gives one percent sign. An unknown pair such as %x
  // vanishes, a lone percent sign at the end stays, and without parameters the format is copied as
  // it is.
  const struct {
    const char* format;
    bool hasParam;
    const char* out;
  } cases[] = {
      {"in %s now", true, "in ExInput now"},         {"%d%%", true, "42%%"},           {"a %x pair", true, "a  pair"},
      {"plain %s and %d", false, "plain %s and %d"}, {"ends in %", true, "ends in %"},
  };
  for (const auto& c : cases) {
    char out[64];
    miniSprintf(out, sizeof out, c.format, "ExInput", 42, c.hasParam);
    EXPECT_STREQ(out, c.out) << c.format;
  }
  // Six bytes hold five characters and the terminator, so "ExInput" is cut to "ExInp".
  char small[6];
  miniSprintf(small, sizeof small, "%s", "ExInput", 0, true);
  EXPECT_STREQ(small, "ExInp") << "cut at the buffer";
}

}  // namespace
