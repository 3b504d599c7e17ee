// Beep plays on a thread of its own and never takes a name for a place.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundations/messages/MessageDialog.h"
#include "foundations/messages/Messages.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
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

// The resource chain belongs to the calling thread: Beep looks the sound up
// there (its resource error is the caller's) and hands the thread a copy.
TEST(Beep, FindsItsSoundOnTheCallingThread) {
  char dir[] = "/tmp/mentova-beep-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/sounds.rsrc";
  CreateResFilePath(path.c_str());
  const SInt16 file = OpenResFilePath(path.c_str(), fsRdWrPerm);
  ASSERT_GT(file, 0);
  const unsigned char samples[] = {0x00, 0x01, 0x80, 0x90, 0xA0};
  Handle data = NewHandle(sizeof samples);
  ASSERT_NE(data, nullptr);
  std::memcpy(*data, samples, sizeof samples);
  Str255 tick;
  StringToPString("Tick", tick);
  AddResource(data, 'snd ', 128, tick);
  ASSERT_EQ(ResError(), noErr);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    OSErr lookup;  // the calling thread's resource error afterwards
  };
  const std::vector<Case> cases = {
      {"Tick", std::vector<uint8_t>(samples, samples + sizeof samples), noErr},
      {"Quack", {}, resNotFound},  // no resource: the sound of that name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Str255 name;
    StringToPString(c.name, name);
    BeepSound found;
    ASSERT_TRUE(FindBeepSound(name, &found));
    EXPECT_EQ(found.name, c.name);
    EXPECT_EQ(found.resource, c.bytes);
    beep_test::ClearBeeps();
    Beep(name);
    EXPECT_EQ(ResError(), c.lookup) << "looked up before Beep returned, on this thread";
    const std::vector<BeepRecord> beeps = WaitForBeeps(1);
    ASSERT_EQ(beeps.size(), 1u);
    EXPECT_EQ(beeps[0].name, c.name);
  }
  CloseResFile(file);
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
