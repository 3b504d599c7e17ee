// The AIFF and AIFC reader: each compression's stream description, files
// of sox, and damaged files refused without a read past their end (every
// file here sits in a buffer of its exact size, so an over-read shows under
// the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "SoundFixtures.h"
#include "platform/sound/files/AiffReader.h"
#include "platform/sound/files/AudioFile.h"

namespace {

using sound_fixtures::AiffSpec;
using sound_fixtures::Bytes;
using sound_fixtures::MakeAiff;

// Checks the parser on AIFF and AIFC images built in memory and on a file made by sox, then the
// audio file calls on files on disk. Parse hands AiffParseBytes a private copy, or null for an
// empty file, and the tests look at the status and the layout it fills: stream format, packet
// count, and place and size of the sound data. The data offset counts from the start of the file,
// so a test can apply it to its own bytes although the copy is gone once Parse returns.
OSStatus Parse(const std::vector<uint8_t>& bytes, AiffLayout* layout) {
  // A copy of exactly the file's size on the heap.
  std::vector<uint8_t> exact(bytes);
  return AiffParseBytes(exact.empty() ? nullptr : exact.data(), exact.size(), layout);
}

TEST(AiffReader, DescribesEachCompression) {
  struct Case {
    const char* name;
    bool aifc;
    uint32_t compression;
    uint16_t channels, sampleSize;
    // The stream description expected back, with bytesPerPacket also deciding how much sound data
    // the test file gets.
    UInt32 formatID, flags, bytesPerPacket, framesPerPacket, bytesPerFrame, bits;
  };
  const UInt32 beInt = kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
  const UInt32 beFloat = kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
  // Samples take whole bytes: 24-bit stereo is 2 * 3 = 6 bytes a frame, and 12-bit mono takes 2
  // bytes with the sample in the high bits. An ima4 packet holds 64 frames in 34 bytes per
  // channel, so 68 for stereo, and has no size per frame. An unknown compression keeps its own
  // code as the format, with the sizes left at 0.
  const Case cases[] = {
      {"AIFF 16-bit stereo", false, 0, 2, 16, 'lpcm', beInt, 4, 1, 4, 16},
      {"AIFF 8-bit mono", false, 0, 1, 8, 'lpcm', beInt, 1, 1, 1, 8},
      {"AIFF 24-bit", false, 0, 2, 24, 'lpcm', beInt, 6, 1, 6, 24},
      {"AIFF 12-bit, aligned high", false, 0, 1, 12, 'lpcm', beInt | kAudioFormatFlagIsAlignedHigh, 2, 1, 2, 12},
      {"AIFC NONE", true, 'NONE', 1, 16, 'lpcm', beInt, 2, 1, 2, 16},
      {"AIFC sowt", true, 'sowt', 2, 16, 'lpcm', beInt & ~UInt32{kAudioFormatFlagIsBigEndian}, 4, 1, 4, 16},
      {"AIFC fl32", true, 'fl32', 2, 32, 'lpcm', beFloat, 8, 1, 8, 32},
      {"AIFC fl64", true, 'fl64', 1, 64, 'lpcm', beFloat, 8, 1, 8, 64},
      {"AIFC ulaw", true, 'ulaw', 2, 8, 'ulaw', 0, 2, 1, 2, 8},
      {"AIFC alaw", true, 'alaw', 1, 8, 'alaw', 0, 1, 1, 1, 8},
      {"AIFC ima4", true, 'ima4', 2, 16, 'ima4', 0, 68, 64, 0, 0},
      {"AIFC other", true, 'ACE2', 1, 8, 'ACE2', 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AiffSpec s;
    s.aifc = c.aifc;
    s.compression = c.compression;
    s.channels = c.channels;
    s.sampleSize = c.sampleSize;
    s.rate = 22050;
    s.frames = 10;
    // Ten packets' worth of data where the packet size is known, for example 680 bytes for ima4.
    // For the unknown compression any length will do, and 37 is no multiple of 10.
    s.data.assign(c.bytesPerPacket ? 10 * c.bytesPerPacket : 37, 0x55);
    AiffLayout l;
    ASSERT_EQ(Parse(MakeAiff(s), &l), noErr);
    EXPECT_EQ(l.format.mSampleRate, 22050.0);
    EXPECT_EQ(l.format.mFormatID, c.formatID);
    EXPECT_EQ(l.format.mFormatFlags, c.flags);
    EXPECT_EQ(l.format.mBytesPerPacket, c.bytesPerPacket);
    EXPECT_EQ(l.format.mFramesPerPacket, c.framesPerPacket);
    EXPECT_EQ(l.format.mBytesPerFrame, c.bytesPerFrame);
    EXPECT_EQ(l.format.mChannelsPerFrame, c.channels);
    EXPECT_EQ(l.format.mBitsPerChannel, c.bits);
    // The frame count in the file is taken as the packet count, for ima4 as well: 10 packets
    // there, not 10 sample frames.
    EXPECT_EQ(l.packetCount, 10u);
    EXPECT_EQ(l.maxPacketSize, c.bytesPerPacket);
    // With no packet size to multiply by, the size of the sound data has to come from the chunk
    // itself.
    EXPECT_EQ(l.dataByteCount, c.bytesPerPacket ? 10u * c.bytesPerPacket : 37u);
    EXPECT_EQ(l.formType, c.aifc ? UInt32{'AIFC'} : UInt32{'AIFF'});
  }
}

TEST(AiffReader, FindsChunksInAnyOrderWithPadding) {
  AiffSpec s;
  s.frames = 3;
  s.data = {1, 2, 3, 4, 5, 6};
  s.commentFirst = true;
  AiffLayout l;
  const std::vector<uint8_t> file = MakeAiff(s);
  ASSERT_EQ(Parse(file, &l), noErr);
  EXPECT_EQ(l.dataByteCount, 6u);
  // The first sound byte is 1, so the offset must lead past the comment chunk and the header of
  // the sound chunk.
  EXPECT_EQ(file[l.dataOffset], 1);

  // An odd-sized unknown chunk, padded, then SSND with an offset into it.
  Bytes form;
  form.U32('AIFF');
  form.Chunk('NAME', Bytes().U8('x'));
  // The first number is the offset, the second the block size. Offset 2 skips both nines and
  // leaves 7 and 8, just the one 16-bit frame declared below.
  form.Chunk('SSND', Bytes().U32(2).U32(0).Raw({9, 9, 7, 8}));
  // The common chunk comes after the sound, so the frame size is not yet known when the sound
  // chunk is met.
  form.Chunk('COMM', Bytes().U16(1).U32(1).U16(16).Extended(8000));
  Bytes whole;
  // The form's size counts what follows its 8-byte header, the form type included.
  whole.U32('FORM').U32(static_cast<uint32_t>(form.size())).Raw(form.vec());
  ASSERT_EQ(Parse(whole.vec(), &l), noErr);
  EXPECT_EQ(whole.vec()[l.dataOffset], 7);
  EXPECT_EQ(l.format.mSampleRate, 8000.0);
}

TEST(AiffReader, SoxFileWithCommentFirst) {
  // Without sox this test fails; it does not skip.
  ASSERT_TRUE(sound_fixtures::HaveTool("sox"));
  sound_fixtures::TempDir dir;
  const std::string path = dir.File("t.aiff");
  ASSERT_EQ(std::system(("sox -n -r 44100 -c 1 -b 16 " + path + " synth 0.5 sine 440").c_str()), 0);
  const std::vector<uint8_t> file = sound_fixtures::ReadFile(path);
  ASSERT_GT(file.size(), 16u);
  // Byte 12 is where the first chunk starts, after FORM, the size and the form type, 4 bytes each.
  EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "COMT") << "the layout this test is about";
  AiffLayout l;
  ASSERT_EQ(Parse(file, &l), noErr);
  // Half a second at 44100 frames a second.
  EXPECT_EQ(l.packetCount, 22050u);
  // sox decodes its own file to raw big-endian samples, which gives an independent answer for
  // where the sound data starts and ends.
  const std::vector<uint8_t> raw = sound_fixtures::RunOutput("sox " + path + " -t raw -e signed -b 16 -B -");
  ASSERT_EQ(raw.size(), l.dataByteCount);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), file.begin() + static_cast<long>(l.dataOffset)));
}

TEST(AiffReader, EveryTruncationIsRefused) {
  AiffSpec s;
  s.channels = 2;
  s.frames = 4;
  s.data.assign(16, 3);
  s.commentFirst = true;
  const std::vector<uint8_t> whole = MakeAiff(s);
  AiffLayout l;
  // The whole file must parse first, or the refusals below would prove nothing.
  ASSERT_EQ(Parse(whole, &l), noErr);
  // Runs from the empty file, which Parse passes as null, to the file short of its last byte.
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    EXPECT_NE(Parse(cut, &l), noErr) << "cut at " << n;
  }
}

TEST(AiffReader, HostileHeadersAreRefused) {
  // Wraps a form in a header with the right size, so that each case below is wrong only where it
  // means to be.
  auto file = [](const Bytes& form) {
    Bytes whole;
    whole.U32('FORM').U32(static_cast<uint32_t>(form.size())).Raw(form.vec());
    return whole.vec();
  };
  // Makes an 18-byte common chunk with the sample size fixed at 16 bits: 2 + 4 + 2 + 10 bytes.
  auto comm = [](uint16_t channels, uint32_t frames, double rate) {
    return Bytes().U16(channels).U32(frames).U16(16).Extended(rate);
  };
  auto ssnd = [](uint32_t offset, std::vector<uint8_t> data) { return Bytes().U32(offset).U32(0).Raw(data); };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    OSStatus err;
  };
  std::vector<uint8_t> formTooLong = file(Bytes().U32('AIFF').Chunk('COMM', comm(1, 0, 8000)));
  // Byte 7 is the low byte of the big-endian form size, so the form now claims 2 bytes more than
  // the file has.
  formTooLong[7] += 2;
  std::vector<uint8_t> chunkTooLong = file(Bytes().U32('AIFF').Chunk('COMM', comm(1, 0, 8000)));
  // The first chunk's name takes bytes 12 to 15 and its size bytes 16 to 19. Raising the last one
  // turns 18 into 22, past the end of the form.
  chunkTooLong[19] += 4;
  // The rate is an 80-bit extended number, written here in pieces: an exponent of all ones with a
  // fraction that is not zero is a NaN.
  Bytes nanRate = Bytes().U16(1).U32(1).U16(16).U16(0x7FFF).U32(0xC0000000).U32(0);
  // Many cases declare 0 frames, so that missing sound data cannot be the reason for the refusal.
  // In "more frames than data", 3 frames of 2 bytes need 6 bytes and only 4 are there. The huge
  // count needs 16 bytes a frame, about 64 GiB in all, which does not fit in 32 bits.
  const Case cases[] = {
      {"not a FORM", Bytes().U32('RIFF').U32(4).U32('WAVE').vec(), kAudioFileUnsupportedFileTypeError},
      {"another form type", file(Bytes().U32('8SVX')), kAudioFileUnsupportedFileTypeError},
      {"form longer than the file", formTooLong, kAudioFileInvalidFileError},
      {"chunk longer than the form", chunkTooLong, kAudioFileInvalidFileError},
      {"no common chunk", file(Bytes().U32('AIFF').Chunk('SSND', ssnd(0, {1, 2}))), kAudioFileInvalidFileError},
      {"short common chunk", file(Bytes().U32('AIFF').Chunk('COMM', Bytes().U16(1).U32(0))),
       kAudioFileInvalidFileError},
      {"short AIFC common chunk", file(Bytes().U32('AIFC').Chunk('COMM', comm(1, 0, 8000))),
       kAudioFileInvalidFileError},
      {"two common chunks",
       file(Bytes().U32('AIFF').Chunk('COMM', comm(1, 0, 8000)).Chunk('COMM', comm(1, 0, 8000))),
       kAudioFileInvalidFileError},
      {"no channels", file(Bytes().U32('AIFF').Chunk('COMM', comm(0, 0, 8000))), kAudioFileInvalidFileError},
      {"zero rate", file(Bytes().U32('AIFF').Chunk('COMM', comm(1, 0, 0))), kAudioFileInvalidFileError},
      {"NaN rate", file(Bytes().U32('AIFF').Chunk('COMM', nanRate)), kAudioFileInvalidFileError},
      {"sample size 0",
       file(Bytes().U32('AIFF').Chunk('COMM', Bytes().U16(1).U32(0).U16(0).Extended(8000))),
       kAudioFileInvalidFileError},
      {"sample size 33",
       file(Bytes().U32('AIFF').Chunk('COMM', Bytes().U16(1).U32(0).U16(33).Extended(8000))),
       kAudioFileInvalidFileError},
      {"more frames than data",
       file(Bytes().U32('AIFF').Chunk('COMM', comm(1, 3, 8000)).Chunk('SSND', ssnd(0, {1, 2, 3, 4}))),
       kAudioFileInvalidFileError},
      {"frames without sound data", file(Bytes().U32('AIFF').Chunk('COMM', comm(1, 3, 8000))),
       kAudioFileInvalidFileError},
      {"data offset past the chunk",
       file(Bytes().U32('AIFF').Chunk('COMM', comm(1, 0, 8000)).Chunk('SSND', ssnd(5, {1, 2, 3, 4}))),
       kAudioFileInvalidFileError},
      {"huge frame count",
       file(Bytes().U32('AIFF').Chunk('COMM', comm(8, 0xFFFFFFFF, 8000)).Chunk('SSND', ssnd(0, {1, 2}))),
       kAudioFileInvalidFileError},
  };
  for (const Case& c : cases) {
    AiffLayout l;
    EXPECT_EQ(Parse(c.bytes, &l), c.err) << c.name;
  }
}

// Random damage over valid files of each kind: every outcome is an answer,
// never a crash or an over-read.
TEST(AiffReader, RandomDamageIsSafe) {
  std::vector<std::vector<uint8_t>> seeds;
  for (uint32_t compression : {UInt32{'NONE'}, UInt32{'sowt'}, UInt32{'ima4'}, UInt32{'ulaw'}}) {
    AiffSpec s;
    s.aifc = compression != 'NONE';
    s.compression = compression;
    s.channels = 2;
    s.frames = 3;
    // Three packets: 68 bytes each for stereo ima4, and 4 bytes each for 16-bit stereo.
    s.data.assign(compression == 'ima4' ? 3 * 68 : 12, 0x11);
    s.commentFirst = true;
    seeds.push_back(MakeAiff(s));
  }
  // The fixed seed makes every run damage the same bytes, so a round number in a failure can be
  // replayed.
  std::mt19937 random(47);
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes = seeds[static_cast<size_t>(round) % seeds.size()];
    const int hits = 1 + static_cast<int>(random() % 4);
    for (int h = 0; h < hits; ++h) {
      // Taken from the current size, as an earlier hit may have cut the file. A cut keeps at least
      // one byte, so the remainder is never taken by zero.
      const size_t at = random() % bytes.size();
      switch (random() % 3) {
        case 0: bytes[at] = static_cast<uint8_t>(random()); break;
        case 1: bytes[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        default: bytes.resize(at + 1); break;
      }
    }
    AiffLayout l;
    // Damage may leave a file that still parses, for instance when it hits a sample. Then the
    // sound data must lie within the bytes left and, where the packet size is known, be a whole
    // number of packets.
    if (Parse(bytes, &l) == noErr) {
      ASSERT_LE(l.dataOffset + l.dataByteCount, bytes.size()) << "round " << round;
      if (l.format.mBytesPerPacket) {
        ASSERT_EQ(l.dataByteCount, l.packetCount * l.format.mBytesPerPacket);
      }
    }
  }
}

// The audio file service over the reader: properties and packet reads.
TEST(AudioFile, ReadsPropertiesAndPackets) {
  sound_fixtures::TempDir dir;
  AiffSpec s;
  s.channels = 2;
  s.frames = 5;
  // Each byte holds its own position, 0 to 19, so the content of a read shows where it came from.
  // That makes 5 packets of 4 bytes.
  for (int i = 0; i < 20; ++i) s.data.push_back(static_cast<uint8_t>(i));
  const std::string path = dir.Write("f.aiff", MakeAiff(s));
  FSRef ref;
  // Starts as true so that the check below proves the call wrote it.
  Boolean isDirectory = true;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, &isDirectory), noErr);
  EXPECT_FALSE(isDirectory);
  AudioFileID file = nullptr;
  // Files open for reading only, so a request to write as well is refused.
  EXPECT_EQ(AudioFileOpen(&ref, kAudioFileReadWritePermission, 0, &file), kAudioFilePermissionsError);
  ASSERT_EQ(AudioFileOpen(&ref, kAudioFileReadPermission, 0, &file), noErr);
  UInt64 packets = 0;
  UInt32 size = sizeof packets;
  ASSERT_EQ(AudioFileGetProperty(file, kAudioFilePropertyAudioDataPacketCount, &size, &packets), noErr);
  EXPECT_EQ(packets, 5u);
  // Too small for the 8-byte count, which must be refused and not cut short.
  size = 4;
  EXPECT_EQ(AudioFileGetProperty(file, kAudioFilePropertyAudioDataPacketCount, &size, &packets),
            kAudioFileBadPropertySizeError);
  EXPECT_EQ(AudioFileGetPropertyInfo(file, kAudioFilePropertyMagicCookieData, &size, nullptr),
            kAudioFileUnsupportedPropertyError);

  struct Case {
    SInt64 start;
    UInt32 packets, room;  // room 0: as many as asked
    UInt32 gotPackets;
  };
  // Starting at packet 3 leaves 2 of the 5 asked for. Starting at the end or past it is no error
  // and gives 0 packets. Room for 9 bytes holds 2 whole packets, 8 bytes.
  for (Case c : {Case{0, 5, 0, 5}, Case{3, 5, 0, 2}, Case{5, 1, 0, 0}, Case{9, 1, 0, 0}, Case{0, 5, 9, 2}}) {
    std::vector<uint8_t> buffer(20, 0xEE);
    // Both go in as limits and come back as what was read.
    UInt32 bytes = c.room, count = c.packets;
    ASSERT_EQ(AudioFileReadPackets(file, false, &bytes, nullptr, c.start, &count, buffer.data()), noErr);
    EXPECT_EQ(count, c.gotPackets) << c.start;
    EXPECT_EQ(bytes, 4 * c.gotPackets);
    for (UInt32 i = 0; i < bytes; ++i) EXPECT_EQ(buffer[i], 4 * c.start + i);
    // The byte after the last one read must keep its filler. A read of all 20 bytes has no byte
    // after it, so the last data byte, 19, is checked instead.
    EXPECT_EQ(buffer[bytes < 20 ? bytes : 19], bytes < 20 ? 0xEE : 19) << "nothing written past the packets";
  }
  EXPECT_EQ(AudioFileClose(file), noErr);

  FSRef missing;
  const std::string none = dir.File("none.aiff");
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(none.c_str()), &missing, nullptr), fnfErr);
  const std::string text = dir.Write("t.txt", {'h', 'i'});
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(text.c_str()), &ref, nullptr), noErr);
  // The two bytes of text exist as a file but are too short for a form header, so the open itself
  // fails.
  EXPECT_EQ(AudioFileOpen(&ref, kAudioFileReadPermission, 0, &file), kAudioFileInvalidFileError);
}

}  // namespace
