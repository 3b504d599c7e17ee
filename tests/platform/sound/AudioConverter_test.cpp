// The converter: decoding each sample format, the channel map, frames held
// between fills, the end of the stream, and rate conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "SoundFixtures.h"
#include "platform/sound/files/AiffReader.h"
#include "platform/sound/output/AudioConverter.h"
#include "platform/sound/output/SampleDecode.h"

namespace {

// Small hand-made streams go through the sample decoder and the converter, and most results are
// compared exactly with values worked out by hand. Pcm describes the input, Source serves its
// bytes as the pull procedure, and Fill makes one conversion call and returns interleaved stereo
// floats. The converter and the Source both keep their place between Fill calls, so a test that
// fills twice with the same pair checks what is carried over. A Source needs its packet size set
// before the first pull.
AudioStreamBasicDescription Pcm(UInt32 channels, UInt32 bytes, UInt32 flags, double rate = 44100,
                                UInt32 formatID = kAudioFormatLinearPCM) {
  AudioStreamBasicDescription f{};
  f.mSampleRate = rate;
  f.mFormatID = formatID;
  f.mFormatFlags = flags;
  f.mChannelsPerFrame = channels;
  f.mBitsPerChannel = bytes * 8;
  f.mFramesPerPacket = 1;
  // Two channels of 4 bytes make an 8-byte frame, and a packet is one frame. The IMA4 formats pass
  // 0 bytes, which leaves these sizes at 0, so those tests set the packet fields themselves.
  f.mBytesPerFrame = channels * bytes;
  f.mBytesPerPacket = f.mBytesPerFrame;
  return f;
}

// Interleaved stereo in native floats, which is the layout Fill's buffer assumes: two floats for
// each frame.
AudioStreamBasicDescription Output(double rate = 44100) { return Pcm(2, 4, kAudioFormatFlagsNativeFloatPacked, rate); }
const AudioStreamBasicDescription kOut = Output();

// An input procedure over a byte array, answering at most `chunk` packets a
// pull and counting the pulls.
struct Source {
  std::vector<uint8_t> bytes;
  UInt32 packetSize = 0;
  // A byte offset, not a packet count. It is kept between fills, so bytes appended later are
  // served from where the last pull stopped.
  size_t at = 0;
  // The default is far above what these tests ask for, so it sets no limit until a test lowers it.
  UInt32 chunk = 1u << 30;
  bool greedy = false;  // answers `chunk` packets whatever is asked
  int pulls = 0;
  static OSStatus Proc(AudioConverterRef, UInt32* packets, AudioBufferList* data, AudioStreamPacketDescription**,
                       void* user) {
    auto* s = static_cast<Source*>(user);
    ++s->pulls;
    // The smallest of the ask, the chunk and the whole packets left. With 10 one-byte packets, a
    // chunk of 3 and `at` at 9, the answer is 1. At the end it is 0, still returned with noErr,
    // and that is how the converter learns that the stream is over.
    UInt32 n = std::min<UInt32>({s->greedy ? s->chunk : *packets, s->chunk, static_cast<UInt32>((s->bytes.size() - s->at) / s->packetSize)});
    // Points into the vector itself, not at a copy, so growing `bytes` can invalidate a pointer
    // handed out earlier.
    data->mBuffers[0].mData = s->bytes.data() + s->at;
    data->mBuffers[0].mDataByteSize = n * s->packetSize;
    s->at += n * s->packetSize;
    *packets = n;
    return noErr;
  }
};

std::vector<float> Fill(AudioConverterRef c, Source& s, UInt32 frames, UInt32* given = nullptr) {
  // -9 lies outside the -1 to 1 range, so a sample counted as given but never written shows up in
  // the comparisons.
  std::vector<float> out(2 * frames, -9.0f);
  AudioBufferList list{};
  list.mNumberBuffers = 1;
  // Channels, size in bytes, then the data: 4 frames are 8 floats, or 32 bytes.
  list.mBuffers[0] = {2, static_cast<UInt32>(out.size() * 4), out.data()};
  // Goes in as the frames wanted and comes back as the frames given, which is fewer when the
  // stream ends.
  UInt32 n = frames;
  EXPECT_EQ(AudioConverterFillComplexBuffer(c, Source::Proc, &s, &n, &list, nullptr), noErr);
  if (given) *given = n;
  // Cuts off the part that was not filled, so the size of the result also tells how many frames
  // came.
  out.resize(2 * n);
  return out;
}

TEST(SampleDecode, EachFormatGivesItsLevel) {
  const UInt32 sBig = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsPacked;
  const UInt32 sLittle = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
  struct Case {
    const char* name;
    AudioStreamBasicDescription format;
    std::vector<uint8_t> bytes;
    float expected;
  };
  // Integers are divided by half their range: 0x4000 is 16384 / 32768 = 0.5, and 24-bit 0xE00000
  // is -2097152 / 8388608 = -0.25. Offset binary first subtracts the midpoint: 0xC0 is (192 - 128)
  // / 128 = 0.5.
  const Case cases[] = {
      {"16-bit big-endian", Pcm(1, 2, sBig), {0x40, 0x00}, 0.5f},
      {"16-bit little-endian", Pcm(1, 2, sLittle), {0x00, 0xC0}, -0.5f},
      {"8-bit signed", Pcm(1, 1, sBig), {0x80}, -1.0f},
      {"8-bit offset binary", Pcm(1, 1, kAudioFormatFlagIsPacked), {0xC0}, 0.5f},
      {"24-bit big-endian", Pcm(1, 3, sBig), {0xE0, 0x00, 0x00}, -0.25f},
      {"32-bit little-endian", Pcm(1, 4, sLittle), {0, 0, 0, 0x20}, 0.25f},
      {"float big-endian", Pcm(1, 4, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian), {0x3F, 0x40, 0, 0},
       0.75f},
      {"double big-endian", Pcm(1, 8, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian),
       {0xBF, 0xE0, 0, 0, 0, 0, 0, 0}, -0.5f},
      {"mu-law", Pcm(1, 1, 0, 44100, kAudioFormatULaw), {0x80}, 32124 / 32768.0f},
      {"mu-law zero", Pcm(1, 1, 0, 44100, kAudioFormatULaw), {0xFF}, 0.0f},
      {"A-law", Pcm(1, 1, 0, 44100, kAudioFormatALaw), {0xD5}, 8 / 32768.0f},
      {"A-law largest", Pcm(1, 1, 0, 44100, kAudioFormatALaw), {0x2A}, -32256 / 32768.0f},
      // Files may hold any float: outside -1 to 1 it is clamped, a NaN is silence.
      {"float NaN", Pcm(1, 4, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian), {0x7F, 0xC0, 0, 0}, 0.0f},
      {"float infinity", Pcm(1, 4, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian), {0x7F, 0x80, 0, 0},
       1.0f},
      {"float minus infinity", Pcm(1, 4, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian), {0xFF, 0x80, 0, 0},
       -1.0f},
      {"float 2", Pcm(1, 4, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian), {0x40, 0, 0, 0}, 1.0f},
      {"double NaN", Pcm(1, 8, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian),
       {0x7F, 0xF8, 0, 0, 0, 0, 0, 1}, 0.0f},
      {"double -3.5", Pcm(1, 8, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian),
       {0xC0, 0x0C, 0, 0, 0, 0, 0, 0}, -1.0f},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(CanDecodeSamples(c.format)) << c.name;
    // Starts outside the valid range, so a decoder that writes nothing fails instead of matching a
    // case that expects 0.
    float out = 9;
    DecodeSamples(c.format, c.bytes.data(), 1, &out);
    // Exact equality is fair here: the expected values are fractions over powers of two, which a
    // float holds without rounding.
    EXPECT_EQ(out, c.expected) << c.name;
  }
  // An IMA4 packet packs 64 frames into 34 bytes, so no sample has bytes of its own to decode, and
  // the format must be refused.
  AudioStreamBasicDescription ima = Pcm(1, 0, 0, 44100, kAudioFormatAppleIMA4);
  ima.mFramesPerPacket = 64;
  ima.mBytesPerPacket = 34;
  EXPECT_FALSE(CanDecodeSamples(ima));
}

// An AIFC file of floats with NaNs in it, converted for the device as a
// sound is played: the NaNs are silence, and nothing leaves -1 to 1.
TEST(AudioConverter, AFloatFileWithANaNPlaysItAsSilence) {
  const float values[] = {0.5f, NAN, -0.25f, INFINITY, NAN, -8.0f};
  std::vector<uint8_t> data;
  for (float v : values) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // Writes the highest byte first whatever the host's own order: 0.5f has the bits 0x3F000000
    // and becomes 3F 00 00 00.
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(bits >> shift));
  }
  sound_fixtures::AiffSpec spec;
  spec.aifc = true;
  spec.compression = 'fl32';
  spec.sampleSize = 32;
  spec.frames = 6;
  spec.data = data;
  const std::vector<uint8_t> file = sound_fixtures::MakeAiff(spec);
  AiffLayout aiff;
  ASSERT_EQ(AiffParseBytes(file.data(), file.size(), &aiff), 0);
  AudioConverterRef c = nullptr;
  ASSERT_EQ(AudioConverterNew(&aiff.format, &kOut, &c), noErr);
  Source s;
  // Starts at the offset the parser found and takes the packet size from the parsed format, so an
  // error in either reaches the converter and shows in the output.
  s.bytes.assign(file.begin() + static_cast<long>(aiff.dataOffset), file.end());
  s.packetSize = aiff.format.mBytesPerPacket;
  const std::vector<float> out = Fill(c, s, 6);
  ASSERT_EQ(out.size(), 12u);
  const float left[] = {0.5f, 0.0f, -0.25f, 1.0f, 0.0f, -1.0f};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(out[2 * i], left[i]) << "frame " << i;
    // The right channel is held only to the range; the exact values are checked on the left.
    EXPECT_TRUE(std::isfinite(out[2 * i + 1]) && std::fabs(out[2 * i + 1]) <= 1.0f) << "frame " << i;
  }
  AudioConverterDispose(c);
}

TEST(AudioConverter, ChannelMapPlacesInputChannels) {
  struct Case {
    const char* name;
    UInt32 inChannels;
    // The position in the map is the output channel and the value is the input channel to take,
    // with -1 for silence. {1, 0} therefore puts input 1, at -0.5, on the left.
    std::vector<SInt32> map;  // empty: the default
    float left, right;        // from input samples 0.25 (channel 0) and -0.5 (channel 1)
  };
  const Case cases[] = {
      {"mono default", 1, {}, 0.25f, 0.25f},
      {"mono right only", 1, {-1, 0}, 0.0f, 0.25f},
      {"stereo default", 2, {}, 0.25f, -0.5f},
      {"stereo first channel left only", 2, {0, -1}, 0.25f, 0.0f},
      {"stereo swapped", 2, {1, 0}, -0.5f, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AudioStreamBasicDescription in = Pcm(c.inChannels, 2, kAudioFormatFlagIsSignedInteger |
                                                                    kAudioFormatFlagIsBigEndian |
                                                                    kAudioFormatFlagIsPacked);
    AudioConverterRef conv = nullptr;
    ASSERT_EQ(AudioConverterNew(&in, &kOut, &conv), noErr);
    if (!c.map.empty()) {
      // 8 bytes are two SInt32 entries, one for each output channel.
      ASSERT_EQ(AudioConverterSetProperty(conv, kAudioConverterChannelMap, 8, c.map.data()), noErr);
    }
    Source s;
    s.packetSize = in.mBytesPerPacket;
    // Four equal big-endian frames: 0x2000 is 8192 / 32768 = 0.25, and 0xC000 is -16384 / 32768 =
    // -0.5.
    for (int f = 0; f < 4; ++f) {
      s.bytes.insert(s.bytes.end(), {0x20, 0x00});
      if (c.inChannels == 2) s.bytes.insert(s.bytes.end(), {0xC0, 0x00});
    }
    const std::vector<float> out = Fill(conv, s, 4);
    ASSERT_EQ(out.size(), 8u);
    // Samples 6 and 7 are the fourth frame, so the map has to hold past the start of the buffer.
    EXPECT_EQ(out[6], c.left);
    EXPECT_EQ(out[7], c.right);
    AudioConverterDispose(conv);
  }
  AudioConverterRef conv = nullptr;
  const AudioStreamBasicDescription mono = Pcm(1, 2, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked);
  ASSERT_EQ(AudioConverterNew(&mono, &kOut, &conv), noErr);
  // Mono input has only channel 0, so an entry of 1 names a channel that is not there.
  const SInt32 tooHigh[2] = {0, 1};
  EXPECT_NE(AudioConverterSetProperty(conv, kAudioConverterChannelMap, 8, tooHigh), noErr);
  // The one entry that 4 bytes cover is 0, which is valid for mono, so only the size can be the
  // reason for this error.
  EXPECT_EQ(AudioConverterSetProperty(conv, kAudioConverterChannelMap, 4, tooHigh),
            kAudioConverterErr_BadPropertySizeError);
  AudioConverterDispose(conv);
}

TEST(AudioConverter, HoldsWhatAPullGivesBeyondTheFillAndEndsOnZeroPackets) {
  const AudioStreamBasicDescription in = Pcm(1, 1, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked);
  AudioConverterRef conv = nullptr;
  ASSERT_EQ(AudioConverterNew(&in, &kOut, &conv), noErr);
  Source s;
  s.packetSize = 1;
  // Frame i decodes to i * 8 / 128, so each value tells which frame it came from.
  for (int i = 0; i < 10; ++i) s.bytes.push_back(static_cast<uint8_t>(i * 8));
  s.chunk = 3;  // pulls answer fewer packets than asked
  UInt32 given = 0;
  // One pull gives at most three packets, so four frames need a second pull within the same fill.
  // Sample 6 is frame 3 on the left: 24 / 128.
  std::vector<float> out = Fill(conv, s, 4, &given);
  ASSERT_EQ(given, 4u);
  EXPECT_EQ(out[6], 24 / 128.0f);
  // Frames 4 to 9 are left, so 6 of the 10 asked for are given. The first is frame 4 (32 / 128)
  // and the last is frame 9 (72 / 128), which shows that none was lost or repeated between the
  // fills.
  out = Fill(conv, s, 10, &given);
  EXPECT_EQ(given, 6u) << "the stream ended after frame 9";
  EXPECT_EQ(out[0], 32 / 128.0f);
  EXPECT_EQ(out[10], 72 / 128.0f);
  AudioConverterDispose(conv);

  const AudioStreamBasicDescription ima = [] {
    AudioStreamBasicDescription f = Pcm(1, 0, 0, 44100, kAudioFormatAppleIMA4);
    f.mFramesPerPacket = 64;
    f.mBytesPerPacket = 34;
    return f;
  }();
  EXPECT_EQ(AudioConverterNew(&ima, &kOut, &conv), kAudioConverterErr_FormatNotSupported);
  const AudioStreamBasicDescription bigFloat = Pcm(2, 4, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian);
  // This input format was accepted above, so the refusal can only come from the big-endian output.
  EXPECT_EQ(AudioConverterNew(&in, &bigFloat, &conv), kAudioConverterErr_FormatNotSupported)
      << "the output is native floats";
  const AudioStreamBasicDescription crowd = Pcm(31744, 1, 0);
  EXPECT_EQ(AudioConverterNew(&crowd, &kOut, &conv), kAudioConverterErr_FormatNotSupported)
      << "a damaged header's channel count does not size the buffers";
}

TEST(AudioConverter, ConvertsTheRateAndForgetsItAfterTheEnd) {
  const double inRate = 22050, outRate = 44100, tone = 441;
  const AudioStreamBasicDescription in =
      Pcm(1, 4, kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian | kAudioFormatFlagIsPacked, inRate);
  AudioConverterRef conv = nullptr;
  const AudioStreamBasicDescription outFormat = Output(outRate);
  ASSERT_EQ(AudioConverterNew(&in, &outFormat, &conv), noErr);
  Source s;
  s.packetSize = 4;
  const int frames = 22050;  // one second
  for (int i = 0; i < frames; ++i) {
    // 441 Hz at 22050 frames a second is 50 samples a cycle, with a peak of 0.5.
    const float v = static_cast<float>(0.5 * std::sin(2 * M_PI * tone * i / inRate));
    // Copies the float's bytes in host order, which matches the native-endian flag of the input
    // format.
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    s.bytes.insert(s.bytes.end(), b, b + 4);
  }
  std::vector<float> all;
  for (;;) {
    UInt32 given = 0;
    const std::vector<float> out = Fill(conv, s, 512, &given);
    all.insert(all.end(), out.begin(), out.end());
    // A short fill marks the end. If the total were a multiple of 512, the next fill would give 0
    // frames and end the loop too.
    if (given < 512) break;
  }
  const size_t outFrames = all.size() / 2;
  // Doubling the rate turns 22050 frames into about 44100; the margin allows for a few frames more
  // or fewer at the ends.
  EXPECT_NEAR(static_cast<double>(outFrames), 44100.0, 64.0);
  // The tone keeps its pitch: 441 Hz has 882 zero crossings a second.
  int crossings = 0;
  // Counts sign changes between neighbouring left samples, leaving out about 1000 frames at each
  // end where the conversion starts and stops. With 44100 frames that is 42099 comparisons, and
  // 882 * 42099 / 44100 gives about 842 crossings.
  for (size_t i = 1001; i < outFrames - 1000; ++i) crossings += (all[2 * i - 2] < 0) != (all[2 * i] < 0);
  EXPECT_NEAR(crossings, 882.0 * (outFrames - 2001) / 44100.0, 3.0);
  // A new stream after the end starts clean: silence in, silence out.
  Source silent;
  silent.packetSize = 4;
  // 2000 frames at twice the rate are about 4000, enough for the 1024 asked for, so the fill does
  // not depend on the end of this stream. Any remainder of the tone would make a sample nonzero.
  silent.bytes.assign(4 * 2000, 0);
  const std::vector<float> out = Fill(conv, silent, 1024);
  for (float v : out) ASSERT_EQ(v, 0.0f);
  AudioConverterDispose(conv);
}

TEST(AudioConverter, ResetDropsHeldFrames) {
  const AudioStreamBasicDescription in = Pcm(1, 1, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked);
  AudioConverterRef conv = nullptr;
  ASSERT_EQ(AudioConverterNew(&in, &kOut, &conv), noErr);
  Source s;
  s.packetSize = 1;
  s.bytes = {8, 16, 24, 32};
  s.chunk = 4;
  // Without this the source would hand over only what was asked, and the converter might have
  // nothing left to hold.
  s.greedy = true;
  Fill(conv, s, 1);  // three frames held
  ASSERT_EQ(AudioConverterReset(conv), noErr);
  // The first pull took all four bytes, so this one is next to be served. Had the reset kept the
  // held frames, the next fill would start with 16 / 128 instead of 64 / 128.
  s.bytes.insert(s.bytes.end(), {64});
  UInt32 given = 0;
  const std::vector<float> out = Fill(conv, s, 1, &given);
  ASSERT_EQ(given, 1u);
  EXPECT_EQ(out[0], 64 / 128.0f);
  AudioConverterDispose(conv);
}

}  // namespace
