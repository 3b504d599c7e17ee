// Beep plays on a thread of its own and never takes a name for a place.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundations/Messages.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"

namespace {

std::vector<BeepRecord> WaitForBeeps(size_t count) {
  for (int i = 0; i < 200; ++i) {
    std::vector<BeepRecord> b = beep_test::Beeps();
    if (b.size() >= count) return b;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return beep_test::Beeps();
}

TEST(Beep, PlaysTheNamedSoundFromItsOwnCopyOfTheName) {
  beep_test::ClearBeeps();
  Str255 name;
  StringToPString("Correct Beep", name);
  Beep(name);
  // The caller may reuse its string at once.
  StringToPString("garbage", name);
  const std::vector<BeepRecord> beeps = WaitForBeeps(1);
  ASSERT_EQ(beeps.size(), 1u);
  EXPECT_EQ(beeps[0].kind, BeepRecord::Kind::kSystemSound);
  EXPECT_EQ(beeps[0].name, "Correct Beep");
}

TEST(Beep, NamesThatReachOutsideTheSoundsAreRefused) {
  beep_test::ClearBeeps();
  for (const char* bad : {"../../etc/passwd", "sub/sound", "..", "a..b", ""}) {
    Str255 name;
    StringToPString(bad, name);
    Beep(name);
  }
  Beep(nullptr);
  Str255 good;
  StringToPString("Incorrect beep", good);
  Beep(good);  // a marker: once it is heard, the refused ones would have been too
  const std::vector<BeepRecord> beeps = WaitForBeeps(1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(beep_test::Beeps().size(), 1u);
  EXPECT_EQ(beeps[0].name, "Incorrect beep");
}

}  // namespace
