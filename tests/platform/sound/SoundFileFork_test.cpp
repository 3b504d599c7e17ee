// Resource forks of sound files from their AppleDouble sidecars, and
// Sound Designer II data forks through the audio file service.
#include "platform/sound/files/SoundFileFork.h"

#include <gtest/gtest.h>

#include "SoundFixtures.h"
#include "platform/files/FinderInfo.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceFormat.h"
#include "platform/resources/Resources.h"
#include "platform/sound/files/AudioFile.h"

namespace {

// Builds a resource fork with one 'STR ' resource for each pair of ID and text. The bytes are a
// Pascal string, so "2" becomes {1, '2'}; the single length byte limits a text to 255 characters.
std::vector<uint8_t> ForkOf(const std::vector<std::pair<SInt16, std::string>>& strings) {
  std::vector<ResourceToWrite> list;
  // Owns the bytes that each `w.data` points into, so it has to live until BuildResourceFile has
  // run.
  std::vector<std::vector<uint8_t>> data;
  data.reserve(strings.size());
  for (const auto& [id, text] : strings) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    data.push_back(bytes);
    ResourceToWrite w;
    w.type = 'STR ';
    w.id = id;
    w.data = data.back().data();
    w.size = data.back().size();
    list.push_back(w);
  }
  std::vector<uint8_t> out;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
  // return.
  EXPECT_EQ(BuildResourceFile(list, 0, &out), noErr);
  return out;
}

class SoundFileFork : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so tests do not see each other's files, and the
  // folder goes away with the fixture.
  sound_fixtures::TempDir dir_;
};

TEST_F(SoundFileFork, TheForkOpensReadOnlyAtTheTopOfTheChain) {
  const std::string path = dir_.Write("s.sd2", std::vector<uint8_t>(8, 0));
  ASSERT_TRUE(sound_fork_test::WriteSidecar(path, 'Sd2f', 'Sd2a', ForkOf({{1000, "2"}})));
  FInfo info;
  ASSERT_EQ(GetPOSIXFinderInfo(path, &info), noErr);
  EXPECT_EQ(info.fdType, OSType('Sd2f'));
  const SInt16 ref = OpenResForkPath(path);
  ASSERT_GT(ref, 0);
  EXPECT_EQ(CurResFile(), ref);
  Handle h = Get1Resource('STR ', 1000);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 2);
  EXPECT_EQ((*h)[1], '2');
  CloseResFile(ref);
  std::vector<uint8_t> bytes;
  // Works from the path alone: the fork opened above is closed by now. An ID the fork does not
  // hold gives false.
  EXPECT_TRUE(ReadForkResource(path, 'STR ', 1000, &bytes));
  EXPECT_FALSE(ReadForkResource(path, 'STR ', 1001, &bytes));
}

TEST_F(SoundFileFork, FilesWithoutAForkOpenNothing) {
  const std::string bare = dir_.Write("bare.aiff", {1, 2, 3});
  EXPECT_EQ(OpenResForkPath(bare), -1);
  const std::string typed = dir_.Write("typed.sd2", {1, 2, 3});
  // Here the sidecar has a type and creator but an empty fork; the damaged one below has a fork of
  // four bytes that is no resource map. Both must give the same -1 as having no sidecar.
  ASSERT_TRUE(sound_fork_test::WriteSidecar(typed, 'Sd2f', 'Sd2a', {}));
  EXPECT_EQ(OpenResForkPath(typed), -1) << "Finder information only";
  const std::string damaged = dir_.Write("bad.sd2", {1, 2, 3});
  ASSERT_TRUE(sound_fork_test::WriteSidecar(damaged, 'Sd2f', 'Sd2a', {9, 9, 9, 9}));
  EXPECT_EQ(OpenResForkPath(damaged), -1);
}

TEST_F(SoundFileFork, SoundDesignerDataForksAreDescribedByTheirStrings) {
  struct Case {
    const char* name;
    std::vector<std::pair<SInt16, std::string>> strings;
    OSStatus open;
    UInt32 bytesPerFrame;
  };
  // String 1000 is the bytes per sample, 1001 the rate and 1002 the channel count, so stereo 16
  // gives 2 * 2 = 4 bytes per frame. "no channels" leaves 1002 out, and "wide samples" asks for 8
  // bytes per sample.
  const Case cases[] = {
      {"stereo 16", {{1000, "2"}, {1001, "44100"}, {1002, "2"}}, noErr, 4},
      {"mono 24 at a fractional rate", {{1000, "3"}, {1001, "22050.000"}, {1002, "1"}}, noErr, 3},
      {"no channels", {{1000, "2"}, {1001, "44100"}}, kAudioFileInvalidFileError, 0},
      {"wide samples", {{1000, "8"}, {1001, "44100"}, {1002, "1"}}, kAudioFileInvalidFileError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Write(std::string(c.name) + ".sd2", std::vector<uint8_t>(1200, 0));
    ASSERT_TRUE(sound_fork_test::WriteSidecar(path, 'Sd2f', 'Sd2a', ForkOf(c.strings)));
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
    AudioFileID file = nullptr;
    ASSERT_EQ(AudioFileOpen(&ref, kAudioFileReadPermission, 0, &file), c.open);
    // A refused case has no file to close, and its bytesPerFrame of 0 must not reach the division
    // below.
    if (c.open != noErr) continue;
    AudioStreamBasicDescription f{};
    UInt32 size = sizeof f;
    ASSERT_EQ(AudioFileGetProperty(file, kAudioFilePropertyDataFormat, &size, &f), noErr);
    EXPECT_EQ(f.mBytesPerFrame, c.bytesPerFrame);
    EXPECT_TRUE(f.mFormatFlags & kAudioFormatFlagIsBigEndian);
    UInt64 packets = 0;
    size = sizeof packets;
    ASSERT_EQ(AudioFileGetProperty(file, kAudioFilePropertyAudioDataPacketCount, &size, &packets), noErr);
    // The data fork is bare samples with one frame to a packet, so its 1200 bytes make 300 packets
    // at 4 bytes and 400 at 3.
    EXPECT_EQ(packets, 1200 / c.bytesPerFrame);
    AudioFileClose(file);
  }
  // No sidecar is written for this one, so it has neither type nor strings. The .sd2 in its name
  // must not be enough, and the error differs from that for bad strings.
  const std::string untyped = dir_.Write("raw.sd2", std::vector<uint8_t>(100, 0));
  FSRef ref;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(untyped.c_str()), &ref, nullptr), noErr);
  AudioFileID file = nullptr;
  EXPECT_EQ(AudioFileOpen(&ref, kAudioFileReadPermission, 0, &file), kAudioFileUnsupportedFileTypeError);
}

}  // namespace
