// Sample decoding, one loop per format so the render thread's inner loop
// has no branches on the format. Every format ends in -1 to 1.
#include "platform/sound/output/SampleDecode.h"

#include <cmath>
#include <cstring>

namespace {

// Turns interleaved sample bytes into floats. DecodeSamples reads the format once, then runs a
// single loop over frames times channels samples: a law expansion, DecodeInteger on top of Gather,
// or DecodeFloat. It repeats none of the checks in CanDecodeSamples, so a format must pass there
// first; zero channels, for example, would make it divide by zero. Nothing is kept between calls.
constexpr bool kHostBig = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

bool IsLaw(UInt32 id) { return id == kAudioFormatULaw || id == kAudioFormatALaw; }

template <bool kBig>
UInt64 Gather(const uint8_t* p, UInt32 bytes) {
  UInt64 v = 0;
  for (UInt32 i = 0; i < bytes; ++i) {
    // The most significant byte is taken first in both orders: little-endian bytes 34 12 are read
    // from the end and give 0x1234.
    const UInt32 at = kBig ? i : bytes - 1 - i;
    v = (v << 8) | p[at];
  }
  return v;
}

// Integers of `bytes` bytes (the value left-aligned when fewer bits are
// used), scaled by the container's range so aligned-high samples keep their
// level.
template <bool kBig>
void DecodeInteger(const uint8_t* p, size_t samples, UInt32 bytes, bool isSigned, float* to) {
  const UInt32 bits = bytes * 8;
  const double scale = 1.0 / static_cast<double>(UInt64{1} << (bits - 1));
  const UInt64 half = UInt64{1} << (bits - 1);
  for (size_t i = 0; i < samples; ++i, p += bytes) {
    const UInt64 raw = Gather<kBig>(p, bytes);
    SInt64 value;
    // A set top bit means a negative value, so the full range is taken off: one byte 0xFF gives
    // 255 - 256 = -1, scaled to -1/128. Offset binary takes off half the range instead, so 0x80
    // gives 0.
    if (isSigned) value = (raw & half) ? static_cast<SInt64>(raw) - static_cast<SInt64>(half << 1) : static_cast<SInt64>(raw);
    else value = static_cast<SInt64>(raw) - static_cast<SInt64>(half);
    to[i] = static_cast<float>(static_cast<double>(value) * scale);
  }
}

template <typename T, bool kBig>
void DecodeFloat(const uint8_t* p, size_t samples, float* to) {
  for (size_t i = 0; i < samples; ++i, p += sizeof(T)) {
    uint8_t b[sizeof(T)];
    for (size_t k = 0; k < sizeof(T); ++k) b[k] = kBig != kHostBig ? p[sizeof(T) - 1 - k] : p[k];
    T v;
    // Copied rather than read through a cast pointer, since a sample may start at an unaligned
    // address.
    std::memcpy(&v, b, sizeof(T));
    // Files may hold any bits: a NaN plays as silence, and nothing leaves
    // the -1 to 1 the mixer and the device count on.
    to[i] = std::isnan(v) ? 0.0f : v < T(-1) ? -1.0f : v > T(1) ? 1.0f : static_cast<float>(v);
  }
}

}  // namespace

SInt16 ULawToLinear(UInt8 code) {
  code = static_cast<UInt8>(~code);
  const int exponent = (code >> 4) & 7;
  const int mantissa = code & 0x0F;
  // The bias 0x84 goes in before the shift and comes off after it: 0xFF inverts to 0 and gives 0,
  // while 0x00 inverts to 0xFF and gives -(((120 + 132) << 7) - 132) = -32124.
  int magnitude = ((mantissa << 3) + 0x84) << exponent;
  magnitude -= 0x84;
  return static_cast<SInt16>((code & 0x80) ? -magnitude : magnitude);
}

SInt16 ALawToLinear(UInt8 code) {
  code ^= 0x55;
  const int exponent = (code >> 4) & 7;
  const int mantissa = code & 0x0F;
  // Segments 0 and 1 share a step of 16, so shifting starts at segment 2; 0 ends at 248 and 1
  // begins at 264. Here a set sign bit means positive: 0xD5 becomes 0x80 and gives +8.
  int magnitude = exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
  return static_cast<SInt16>((code & 0x80) ? magnitude : -magnitude);
}

bool CanDecodeSamples(const AudioStreamBasicDescription& f) {
  if (f.mFramesPerPacket != 1 || f.mChannelsPerFrame == 0 || f.mBytesPerFrame == 0) return false;
  if (f.mFormatFlags & kAudioFormatFlagIsNonInterleaved) return false;
  if (IsLaw(f.mFormatID)) return f.mBytesPerFrame == f.mChannelsPerFrame;
  if (f.mFormatID != kAudioFormatLinearPCM) return false;
  if (f.mBytesPerFrame % f.mChannelsPerFrame) return false;
  const UInt32 bytes = f.mBytesPerFrame / f.mChannelsPerFrame;
  if (f.mFormatFlags & kAudioFormatFlagIsFloat) return bytes == 4 || bytes == 8;
  // Fewer valid bits than the container holds are accepted, such as 24 in 4 bytes; DecodeInteger
  // scales by the container alone.
  return bytes >= 1 && bytes <= 4 && f.mBitsPerChannel >= 1 && f.mBitsPerChannel <= bytes * 8;
}

void DecodeSamples(const AudioStreamBasicDescription& f, const void* from, size_t frames, float* to) {
  const auto* p = static_cast<const uint8_t*>(from);
  const size_t samples = frames * f.mChannelsPerFrame;
  if (f.mFormatID == kAudioFormatULaw || f.mFormatID == kAudioFormatALaw) {
    const bool ulaw = f.mFormatID == kAudioFormatULaw;
    for (size_t i = 0; i < samples; ++i)
      to[i] = static_cast<float>((ulaw ? ULawToLinear(p[i]) : ALawToLinear(p[i])) / 32768.0);
    return;
  }
  const UInt32 bytes = f.mBytesPerFrame / f.mChannelsPerFrame;
  const bool big = f.mFormatFlags & kAudioFormatFlagIsBigEndian;
  if (f.mFormatFlags & kAudioFormatFlagIsFloat) {
    if (bytes == 4) big ? DecodeFloat<float, true>(p, samples, to) : DecodeFloat<float, false>(p, samples, to);
    else big ? DecodeFloat<double, true>(p, samples, to) : DecodeFloat<double, false>(p, samples, to);
    return;
  }
  const bool isSigned = f.mFormatFlags & kAudioFormatFlagIsSignedInteger;
  big ? DecodeInteger<true>(p, samples, bytes, isSigned, to) : DecodeInteger<false>(p, samples, bytes, isSigned, to);
}
