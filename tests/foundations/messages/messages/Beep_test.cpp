// Beep plays on a thread of its own, a sound resource of that name through
// the Sound Manager, and never takes a name for a place.
#include <filesystem>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ResCompiler.h"
#include "foundations/messages/MessageDialog.h"
#include "foundations/messages/Messages.h"
#include "platform/files/ForkIO.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/sound/output/HeadlessAudio.h"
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
  std::string dir = (std::filesystem::temp_directory_path() / "mentova-beep-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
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
  rmdir(dir.c_str());
}


// A sound resource is heard as its own samples: 8-bit offset binary at the
// device's rate, on both channels.
TEST(Beep, PlaysItsSoundResourceThroughTheAudioDevice) {
  const char* description =
      "resource 'snd ' 128 \"Click\"\n"
      "  rate 44100\n"
      "  hex 80 C0 FF 01 40 A0\n"
      "  tone 3000 4 90\n"
      "end\n";
  std::vector<rescomp::CompiledResource> compiled;
  std::vector<std::string> errors;
  ASSERT_TRUE(rescomp::CompileDescription(description, "click.r", &compiled, &errors))
      << (errors.empty() ? "" : errors.front());
  ASSERT_EQ(compiled.size(), 1u);
  std::string dir = (std::filesystem::temp_directory_path() / "mentova-beep-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string path = std::string(dir) + "/click.rsrc";
  ASSERT_TRUE(rescomp::WriteResourceFile(path, compiled, &errors));
  const SInt16 file = OpenResFilePath(path.c_str(), fsRdPerm);
  ASSERT_GT(file, 0);

  // The samples stand after the 20-byte standard header, which follows
  // the one command.
  const std::vector<uint8_t>& bytes = compiled[0].data;
  const std::vector<uint8_t> samples(bytes.begin() + 42, bytes.end());
  ASSERT_EQ(samples.size(), 6u + 44100 * 4 / 1000);

  audio_test::UseHeadlessAudio(44100);
  beep_test::ClearBeeps();
  Str255 name;
  StringToPString("Click", name);
  Beep(name);
  CloseResFile(file);  // the thread has its own copy
  unlink(path.c_str());
  rmdir(dir.c_str());

  size_t sounding = 0;  // samples heard on both channels
  for (uint8_t b : samples) sounding += b != 0x80 ? 2 : 0;
  std::vector<float> played;
  for (int i = 0; i < 400; ++i) {
    played = audio_test::PlayedSamples();
    size_t nonzero = 0;
    for (float s : played) nonzero += s != 0;
    if (nonzero >= sounding) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  size_t first = 0;
  while (first < played.size() && played[first] == 0.0f) ++first;
  ASSERT_LE(first + 2 * (samples.size() - 1), played.size()) << "the sound was not heard whole";
  ASSERT_EQ(played[first], (0xC0 - 128) / 128.0f) << "the first sample is silence (0x80), so the sound starts here";
  for (size_t i = 1; i < samples.size(); ++i) {
    const float want = (static_cast<int>(samples[i]) - 128) / 128.0f;
    ASSERT_EQ(played[first + 2 * (i - 1)], want) << i;
    ASSERT_EQ(played[first + 2 * (i - 1) + 1], want) << i;
  }
  EXPECT_TRUE(beep_test::Beeps().empty()) << "not also sounded as a system sound";
}

}  // namespace
