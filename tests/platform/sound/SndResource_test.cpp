// The 'snd ' reader: formats 1 and 2 with standard, extended and compressed
// sampled-sound headers, and damaged resources refused without a read past
// their end.
#include <gtest/gtest.h>

#include <random>

#include "SoundFixtures.h"
#include "platform/sound/files/SndResource.h"

namespace {

using sound_fixtures::Bytes;

// Format 1 with one sampled-synth data format and one bufferCmd pointing
// at the header that follows.
Bytes Format1(const Bytes& header) {
  // The data format list takes 2 + 2 + 2 + 4 bytes and the command list as many again, which gives
  // the offset of 20. The 0x8000 bit marks the command's last field as an offset into the resource
  // instead of a pointer.
  Bytes b;
  b.U16(1).U16(1).U16(5).U32(0x80);    // one data format: sampledSynth, init
  b.U16(1).U16(0x8000 | bufferCmd).U16(0).U32(20);  // header at offset 20
  return b.Raw(header.vec());
}

Bytes Format2(const Bytes& header) {
  // There is no data format list here: three 16-bit fields and one 8-byte command make 14, the
  // offset the command carries. It uses soundCmd where Format1 uses bufferCmd, so both commands
  // are covered.
  Bytes b;
  b.U16(2).U16(0).U16(1).U16(0x8000 | soundCmd).U16(0).U32(14);
  return b.Raw(header.vec());
}

Bytes StdHeader(std::vector<uint8_t> samples) {
  Bytes h;
  // These fields take 22 bytes, and the second is the length in bytes. The rate is 16.16 fixed
  // point: 0x56EE8BA3 / 65536 is about 22254.55 Hz.
  h.U32(0).U32(static_cast<uint32_t>(samples.size())).U32(0x56EE8BA3).U32(0).U32(0).U8(stdSH).U8(60);
  return h.Raw(samples);
}

Bytes ExtHeader(uint32_t channels, uint32_t frames, uint16_t sampleSize, std::vector<uint8_t> samples) {
  Bytes h;
  // The channel count stands where the standard header has its length, and the frame count moves
  // behind the first 22 bytes; the whole header is 64 bytes. The u suffix matters: 44100 << 16 is
  // 2890137600, too large for a signed 32-bit int.
  h.U32(0).U32(channels).U32(44100u << 16).U32(0).U32(0).U8(extSH).U8(60);
  h.U32(frames).Extended(44100).U32(0).U32(0).U32(0).U16(sampleSize).U16(0).U32(0).U32(0).U32(0);
  return h.Raw(samples);
}

Bytes CmpHeader(uint32_t channels, uint32_t frames, uint32_t format, std::vector<uint8_t> samples) {
  Bytes h;
  h.U32(0).U32(channels).U32(8000u << 16).U32(0).U32(0).U8(cmpSH).U8(60);
  // The compression format stands 40 bytes in, after the frame count, the rate and one zero field.
  // This header also ends at 64 bytes.
  h.U32(frames).Extended(8000).U32(0).U32(format).U32(0).U32(0).U32(0);
  h.U16(0xFFFF).U16(0).U16(0).U16(16);  // fixed compression, packet size, synth, sample size
  return h.Raw(samples);
}

TEST(SndResource, FindsTheSampledSound) {
  struct Case {
    const char* name;
    Bytes resource;
    UInt32 formatID, flags, channels, bytesPerFrame, frames;
    double rate;
    // Counted from the start of the resource, command list plus sound header: 20 + 64 = 84 for the
    // extended case.
    UInt32 firstByteOffset;
  };
  // Expected for 'twos' too, which has to come out as plain 'lpcm' and not under its own format
  // ID.
  const UInt32 be16 = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsPacked;
  const Case cases[] = {
      {"format 1, standard", Format1(StdHeader({0x80, 0x90, 0x70})), 'lpcm', kAudioFormatFlagIsPacked, 1, 1, 3,
       0x56EE8BA3 / 65536.0, 20 + 22},
      {"format 2, standard", Format2(StdHeader({1, 2})), 'lpcm', kAudioFormatFlagIsPacked, 1, 1, 2,
       0x56EE8BA3 / 65536.0, 14 + 22},
      {"extended, 16-bit stereo", Format1(ExtHeader(2, 2, 16, {0, 1, 0, 2, 0, 3, 0, 4})), 'lpcm', be16, 2, 4, 2,
       44100, 20 + 64},
      {"compressed, mu-law", Format2(CmpHeader(1, 3, 'ulaw', {0xFF, 0x7F, 0x00})), 'ulaw', 0, 1, 1, 3, 8000,
       14 + 64},
      {"compressed, twos", Format2(CmpHeader(1, 1, 'twos', {0x12, 0x34})), 'lpcm', be16, 1, 2, 1, 8000, 14 + 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.resource.vec();
    SndSampled s;
    ASSERT_EQ(SndParse(bytes.data(), bytes.size(), &s), noErr);
    EXPECT_EQ(s.format.mFormatID, c.formatID);
    EXPECT_EQ(s.format.mFormatFlags, c.flags);
    EXPECT_EQ(s.format.mChannelsPerFrame, c.channels);
    EXPECT_EQ(s.format.mBytesPerFrame, c.bytesPerFrame);
    EXPECT_EQ(s.frames, c.frames);
    EXPECT_DOUBLE_EQ(s.format.mSampleRate, c.rate);
    EXPECT_EQ(s.dataOffset, c.firstByteOffset);
    EXPECT_EQ(s.dataBytes, c.frames * c.bytesPerFrame);
  }
}

TEST(SndResource, DamageIsRefused) {
  const std::vector<uint8_t> whole = Format1(ExtHeader(2, 2, 16, {0, 1, 0, 2, 0, 3, 0, 4})).vec();
  SndSampled s;
  // The resource is 20 + 64 + 8 = 92 bytes, so the cuts run from an empty one to 91 bytes. The
  // last one loses a single sample byte and must still be refused.
  for (size_t n = 0; n < whole.size(); ++n) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    EXPECT_EQ(SndParse(cut.data(), cut.size(), &s), badFormat) << "cut at " << n;
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  Bytes pointerCommand;
  // A complete header does follow at offset 14; what has to cause the refusal is the missing
  // 0x8000 bit.
  pointerCommand.U16(2).U16(0).U16(1).U16(bufferCmd).U16(0).U32(14).Raw(StdHeader({1}).vec());
  Bytes manyCommands;
  manyCommands.U16(2).U16(0).U16(0xFFFF).U16(0x8000 | bufferCmd).U16(0).U32(14);
  Bytes headerPastEnd;
  // A 22-byte header at this offset would end at 6 if the sum wrapped in 32 bits, which looks
  // inside the 14 bytes there are.
  headerPastEnd.U16(2).U16(0).U16(1).U16(0x8000 | bufferCmd).U16(0).U32(0xFFFFFFF0);
  std::vector<uint8_t> shortSamples = Format1(StdHeader({1, 2, 3})).vec();
  shortSamples.pop_back();
  Bytes noSoundCommand;
  noSoundCommand.U16(2).U16(0).U16(1).U16(3).U16(0).U32(0);
  const Case cases[] = {
      {"format 3", Bytes().U16(3).U16(0).U16(0).vec()},
      {"a pointer, not an offset", pointerCommand.vec()},
      {"more commands than bytes", manyCommands.vec()},
      {"header past the end", headerPastEnd.vec()},
      {"no sound command", noSoundCommand.vec()},
      {"more samples than bytes", shortSamples},
      {"no channels", Format1(ExtHeader(0, 1, 16, {0, 0})).vec()},
      {"12-bit extended samples", Format1(ExtHeader(1, 1, 12, {0, 0})).vec()},
      {"unknown compression", Format2(CmpHeader(1, 1, 'MAC3', {0, 0})).vec()},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    EXPECT_EQ(SndParse(bytes.data(), bytes.size(), &s), badFormat) << c.name;
  }
}

TEST(SndResource, RandomDamageIsSafe) {
  const std::vector<std::vector<uint8_t>> seeds = {
      Format1(StdHeader({0x80, 0x90, 0x70})).vec(), Format1(ExtHeader(2, 2, 16, {0, 1, 0, 2, 0, 3, 0, 4})).vec(),
      Format2(CmpHeader(1, 3, 'ulaw', {0xFF, 0x7F, 0x00})).vec()};
  // The fixed seed gives the same damage on each run, so the round number in a failure is enough
  // to find it again.
  std::mt19937 random(131);
  for (int round = 0; round < 20000; ++round) {
    std::vector<uint8_t> bytes = seeds[static_cast<size_t>(round) % seeds.size()];
    for (int h = 0, hits = 1 + static_cast<int>(random() % 4); h < hits; ++h) {
      const size_t at = random() % bytes.size();
      // Cutting keeps the byte at `at`, so at least one byte is left and the modulo above cannot
      // divide by zero on the next hit.
      if (random() % 4 == 0) bytes.resize(at + 1);
      else bytes[at] = static_cast<uint8_t>(random());
    }
    SndSampled s;
    if (SndParse(bytes.data(), bytes.size(), &s) == noErr) {
      // Damage may miss what the parser checks, so success is allowed, but then the samples must
      // lie inside the buffer. The sum and the product are taken in 64 bits so that huge damaged
      // counts cannot wrap into a pass.
      ASSERT_LE(UInt64{s.dataOffset} + s.dataBytes, bytes.size()) << round;
      ASSERT_EQ(UInt64{s.dataBytes}, UInt64{s.frames} * s.format.mBytesPerFrame);
    }
  }
}

}  // namespace
