// Walks a 'snd ' resource to its sound header and describes its samples.
#include "platform/sound/files/SndResource.h"

#include <cstring>

#include "platform/sound/files/SoundBytes.h"

namespace {

constexpr size_t kCommandSize = 8;
// Bytes from the start of a header to its samples, for the standard header here and for the
// extended and compressed ones below.
constexpr UInt32 kStdHeaderSize = 22;
constexpr UInt32 kExtHeaderSize = 64;

// The description of interleaved samples of `bits` bits; 8-bit samples of
// the standard and extended headers are offset binary (unsigned).
void Pcm(AudioStreamBasicDescription* f, UInt32 channels, UInt32 bits, UInt32 flags) {
  f->mFormatID = kAudioFormatLinearPCM;
  f->mFormatFlags = flags | kAudioFormatFlagIsPacked;
  f->mChannelsPerFrame = channels;
  f->mBitsPerChannel = bits;
  f->mFramesPerPacket = 1;
  // Relies on a width in whole bytes; the callers pass 8, 16, 24, 32 or 64.
  f->mBytesPerFrame = channels * (bits / 8);
  f->mBytesPerPacket = f->mBytesPerFrame;
}

// Reads as far as byte 63 of the header, so SndParse checks that 64 bytes are present before
// calling.
bool DescribeCompressed(const uint8_t* h, UInt32 channels, AudioStreamBasicDescription* f) {
  const UInt32 format = BigU32(h + 40);
  const auto compressionID = static_cast<SInt16>(BigU16(h + 56));
  const UInt32 sampleSize = BigU16(h + 62);
  const UInt32 signedBig = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsBigEndian;
  if (compressionID == 0 || format == 'NONE' || format == 'twos') {
    // The width alone does not settle the sign of 8-bit samples: compression ID 0 means unsigned,
    // while 'NONE' or 'twos' with another ID means signed.
    if (sampleSize == 8) Pcm(f, channels, 8, compressionID == 0 ? 0u : UInt32{kAudioFormatFlagIsSignedInteger});
    else if (sampleSize == 16 || sampleSize == 24 || sampleSize == 32) Pcm(f, channels, sampleSize, signedBig);
    else return false;
    return true;
  }
  switch (format) {
    case 'raw ':
      Pcm(f, channels, 8, 0);
      return true;
    case 'sowt':
      if (sampleSize != 16) return false;
      // Without the big-endian flag the samples are described as little-endian.
      Pcm(f, channels, 16, kAudioFormatFlagIsSignedInteger);
      return true;
    case 'fl32':
    case 'fl64':
      Pcm(f, channels, format == 'fl32' ? 32 : 64, kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian);
      return true;
    case 'ulaw':
    case 'alaw':
      // Pcm fills in the one-byte sizes, then the format and flags are replaced; the other order
      // would leave the data described as linear.
      Pcm(f, channels, 8, 0);
      f->mFormatID = format == 'ulaw' ? kAudioFormatULaw : kAudioFormatALaw;
      f->mFormatFlags = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace

OSErr SndParse(const void* bytes, size_t size, SndSampled* sound) {
  if (!sound || (!bytes && size)) return paramErr;
  std::memset(sound, 0, sizeof(*sound));
  const auto* p = static_cast<const uint8_t*>(bytes);
  // The upper limit lets every offset and byte count below fit in 32 bits.
  if (size < 6 || size > UINT32_MAX) return badFormat;
  size_t at = 0;
  const UInt16 format = BigU16(p);
  if (format == 1) {
    const size_t dataFormats = BigU16(p + 2);
    // Each data format entry takes 6 bytes. With one entry the command count is at 10 and the
    // first command at 12, so after a single command a header can start at 20.
    at = 4 + dataFormats * 6;
  } else if (format == 2) {
    at = 4;
  } else {
    return badFormat;
  }
  if (at + 2 > size) return badFormat;
  const size_t commands = BigU16(p + at);
  at += 2;
  // Dividing the bytes left, instead of multiplying the count, proves the whole command list is
  // present before the loop reads it.
  if (commands > (size - at) / kCommandSize) return badFormat;

  // The first sound or buffer command names the header by its offset.
  UInt32 header = 0;
  bool found = false;
  for (size_t i = 0; i < commands && !found; ++i, at += kCommandSize) {
    const UInt16 cmd = BigU16(p + at);
    // The flag is masked off so that a command is recognised with or without it; other commands
    // are passed over.
    if ((cmd & ~dataOffsetFlag) != soundCmd && (cmd & ~dataOffsetFlag) != bufferCmd) continue;
    if (!(cmd & dataOffsetFlag)) return badFormat;  // a pointer means nothing inside a resource
    header = BigU32(p + at + 4);
    found = true;
  }
  // The order matters: the subtraction is sound only once the header is known to start within the
  // resource.
  if (!found || header > size || size - header < kStdHeaderSize) return badFormat;

  const uint8_t* h = p + header;
  const UInt32 rateFixed = BigU32(h + 8);
  const UInt8 encode = h[20];
  AudioStreamBasicDescription& f = sound->format;
  UInt32 frames = 0, dataStart = 0;
  // The rate is 16.16 fixed point: 0xAC440000 divided by 65536 is 44100.
  double rate = rateFixed / 65536.0;
  // The standard header is mono and keeps its frame count at byte 4, where the other two keep the
  // channel count.
  if (encode == stdSH) {
    frames = BigU32(h + 4);
    dataStart = header + kStdHeaderSize;
    Pcm(&f, 1, 8, 0);
  } else if (encode == extSH || encode == cmpSH) {
    // The check above covered only the 22 bytes of the standard header, so the longer one is
    // measured again before its fields are read.
    if (size - header < kExtHeaderSize) return badFormat;
    const UInt32 channels = BigU32(h + 4);
    frames = BigU32(h + 22);
    if (channels == 0 || channels > 32) return badFormat;
    // A zero fixed-point rate falls back to the 80-bit rate in the same header.
    if (rate <= 0) rate = Extended80ToDouble(h + 26);
    dataStart = header + kExtHeaderSize;
    if (encode == extSH) {
      const UInt32 sampleSize = BigU16(h + 48);
      if (sampleSize == 8) Pcm(&f, channels, 8, 0);
      else if (sampleSize == 16) Pcm(&f, channels, 16, kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsBigEndian);
      else return badFormat;
    } else if (!DescribeCompressed(h, channels, &f)) {
      return badFormat;
    }
  } else {
    return badFormat;
  }
  if (!(rate > 0) || rate > 10'000'000.0) return badFormat;
  f.mSampleRate = rate;
  // Widened first, since a 32-bit product could wrap and pass the size check: a frame may take up
  // to 256 bytes, 32 channels of 8 bytes.
  const UInt64 dataBytes = UInt64{frames} * f.mBytesPerFrame;
  if (dataStart > size || dataBytes > size - dataStart) return badFormat;
  sound->frames = frames;
  sound->dataOffset = dataStart;
  // The cast loses nothing, as the byte count was just held to the resource's size.
  sound->dataBytes = static_cast<UInt32>(dataBytes);
  sound->encode = encode;
  return noErr;
}
