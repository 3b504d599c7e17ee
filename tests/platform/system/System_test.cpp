/*
 * Exercises the selector table, the machine name, the beep log and the process signature through
 * their public calls. The first three keep state for the whole process, so each has a fixture that
 * puts it back after a test. Beep times come from the virtual clock, which the fixture starts
 * before a test reads the tick count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/Beep.h"
#include "platform/system/Gestalt.h"
#include "platform/system/MachineName.h"
#include "platform/system/Process.h"
#include "platform/time/Clock.h"

namespace {

// Tests add, change and delete selectors in one shared table; the reset keeps those edits from the
// next test.
struct GestaltTest : ::testing::Test {
  void TearDown() override { gestalt_test::ResetGestaltTable(); }
};

TEST_F(GestaltTest, TableDescribesAModernSystemWithoutTemporaryMemory) {
  SInt32 v = 0;
  ASSERT_EQ(Gestalt(gestaltSystemVersion, &v), noErr);
  EXPECT_GE(v, 0x1040);
  ASSERT_EQ(Gestalt(gestaltOSAttr, &v), noErr);
  EXPECT_EQ(v & 0x6, 0) << "temporary memory bits 1 and 2";
  ASSERT_EQ(Gestalt(gestaltTimeMgrVersion, &v), noErr);
  EXPECT_GE(v, 3);
  ASSERT_EQ(Gestalt(gestaltQuickdrawVersion, &v), noErr);
  EXPECT_GE(v, 0x0200) << "colour drawing";
  ASSERT_EQ(Gestalt(gestaltQuickdrawFeatures, &v), noErr);
  EXPECT_TRUE(v & 1);
  ASSERT_EQ(Gestalt(gestaltMachineType, &v), noErr);
  EXPECT_GT(v, 0) << "a negative machine type selects other arrow key codes";
  ASSERT_EQ(Gestalt(gestaltSoundAttr, &v), noErr);
  EXPECT_TRUE(v & (1 << 10)) << "double-buffered sound";
  // The selectors the system-environment record is filled from.
  ASSERT_EQ(Gestalt(gestaltKeyboardType, &v), noErr);
  ASSERT_EQ(Gestalt(gestaltFPUType, &v), noErr);
  EXPECT_NE(v, 0) << "an FPU";
  ASSERT_EQ(Gestalt(gestaltAppleTalkVersion, &v), noErr);
  EXPECT_EQ(v, 0) << "no AppleTalk driver";

  // A nonzero start shows that an unknown selector both returns an error and writes zero.
  v = 1234;
  EXPECT_EQ(Gestalt('zzzz', &v), gestaltUndefSelectorErr);
  EXPECT_EQ(v, 0);
}

TEST_F(GestaltTest, SelectorsCanBeAddedReplacedAndRemoved) {
  SInt32 v = 0;
  // Replacing needs an existing selector and adding needs a free one, so the order matters:
  // replace fails, add succeeds, a second add fails and leaves 1, and replace then gives 3.
  EXPECT_EQ(ReplaceGestaltValue('test', 1), gestaltUndefSelectorErr);
  EXPECT_EQ(NewGestaltValue('test', 1), noErr);
  EXPECT_EQ(NewGestaltValue('test', 2), gestaltDupSelectorErr);
  EXPECT_EQ(ReplaceGestaltValue('test', 3), noErr);
  EXPECT_EQ(Gestalt('test', &v), noErr);
  EXPECT_EQ(v, 3);
  // Changes a built-in entry, so that the reset below has something to undo: the value goes from 3
  // to 2 and back to 3.
  EXPECT_EQ(SetGestaltValue(gestaltTimeMgrVersion, 2), noErr);
  EXPECT_EQ(DeleteGestaltValue('test'), noErr);
  EXPECT_EQ(DeleteGestaltValue('test'), gestaltUndefSelectorErr);
  gestalt_test::ResetGestaltTable();
  EXPECT_EQ(Gestalt(gestaltTimeMgrVersion, &v), noErr);
  EXPECT_EQ(v, 3);
}

// `host` is static so that the lambda given to SetHostNameSource can read it without a capture.
// Passing null at the end takes the lambda out again, which the real host name test relies on.
struct MachineNameTest : ::testing::Test {
  void TearDown() override { machine_name_test::SetHostNameSource(nullptr); }
  static inline std::string host;
};

TEST_F(MachineNameTest, HostNameBecomesMacRoman) {
  machine_name_test::SetHostNameSource([] { return host; });
  struct {
    std::string utf8;
    std::string macRoman;
  } cases[] = {
      {"lab-3", "lab-3"},
      {"Zo\xC3\xAB's box", "Zo\x91's box"},  // e with diaeresis
      {std::string(300, 'x'), std::string(255, 'x')},
      {"", ""},
  };
  // The Pascal form is checked against the same expected text. 300 letters are cut to 255, the
  // most a length byte can hold, and an empty name gives a zero result with a zero length byte.
  for (const auto& c : cases) {
    host = c.utf8;
    EXPECT_EQ(CopyMachineName(), c.macRoman);
    Str255 p;
    EXPECT_EQ(GetMachineNameString(p) != 0, !c.macRoman.empty());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), c.macRoman);
  }
}

TEST_F(MachineNameTest, RealHostNameIsRead) {
  // The zero fill and the byte held back keep the name terminated even if gethostname fills all
  // the space it is offered.
  char buf[256] = {};
  ASSERT_EQ(gethostname(buf, sizeof buf - 1), 0);
  // Only emptiness is compared, because the name differs between machines and may change when
  // converted to MacRoman.
  EXPECT_EQ(CopyMachineName().empty(), buf[0] == 0);
}

// Virtual time makes the stamps exact, and clearing the log at both ends keeps the counts to one
// test. The player is dropped because it is a local of the test body, and a later beep must not
// reach it.
struct BeepTest : ::testing::Test {
  void SetUp() override {
    beep_test::ClearBeeps();
    clock_test::UseVirtualClock();
  }
  void TearDown() override {
    SetBeepPlayer(nullptr);
    beep_test::ClearBeeps();
    clock_test::UseRealClock();
  }
};

TEST_F(BeepTest, BeepsAreRecordedAndPlayed) {
  struct CountingPlayer : BeepPlayer {
    int played = 0;
    void Play(const BeepRecord&) override { ++played; }
  } player;
  SetBeepPlayer(&player);
  // Virtual time moves here only through AdvanceTicks, so the first beep is stamped `now` and the
  // second `now + 4`.
  UInt32 now = TickCount();
  SysBeep(10);
  clock_test::AdvanceTicks(4);
  PlaySystemSoundNamed("Incorrect beep");
  std::vector<BeepRecord> beeps = beep_test::Beeps();
  ASSERT_EQ(beeps.size(), 2u);
  EXPECT_EQ(beeps[0].kind, BeepRecord::Kind::kSysBeep);
  EXPECT_EQ(beeps[0].duration, 10);
  EXPECT_EQ(beeps[0].when, now);
  EXPECT_EQ(beeps[1].kind, BeepRecord::Kind::kSystemSound);
  EXPECT_EQ(beeps[1].name, "Incorrect beep");
  EXPECT_EQ(beeps[1].when, now + 4);
  EXPECT_EQ(player.played, 2);
  beep_test::ClearBeeps();
  EXPECT_TRUE(beep_test::Beeps().empty());
}

TEST_F(BeepTest, BeepsFromManyThreadsAreAllRecorded) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 50; ++i) PlaySystemSoundNamed("Correct Beep");
    });
  // The log is read only after all threads have ended; 4 threads of 50 beeps make 200, and a
  // record lost between threads would leave fewer.
  for (auto& t : threads) t.join();
  EXPECT_EQ(beep_test::Beeps().size(), 200u);
}

TEST(ProcessTest, OwnProcessHasTheApplicationSignature) {
  ProcessSerialNumber psn;
  ASSERT_EQ(GetCurrentProcess(&psn), noErr);
  OSType sig = 0;
  ASSERT_EQ(GetProcessSignature(&psn, &sig), noErr);
  EXPECT_EQ(sig, static_cast<OSType>('vlmr'));
  // A serial number other than the one GetCurrentProcess gave is refused.
  ProcessSerialNumber other{0, 99};
  EXPECT_EQ(GetProcessSignature(&other, &sig), paramErr);
}

}  // namespace
