// Chunk walk of AIFF and AIFC files and the stream description of their
// compression types.
#include "platform/sound/files/AiffReader.h"

#include <cstring>

namespace {

// The highest sample rate AiffParse accepts; a common chunk above it is refused as damaged.
constexpr double kMaxSampleRate = 10'000'000.0;

// The stream description of one compression type, from the common chunk's
// channel count and sample size; false when the type has no known frame
// size (bytes per packet and per frame stay 0).
bool DescribeCompression(UInt32 compression, UInt32 channels, UInt32 sampleSize, bool aifc,
                         AudioStreamBasicDescription* f) {
  const UInt32 packedInteger = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
  f->mChannelsPerFrame = channels;
  f->mFramesPerPacket = 1;
  // Whole bytes hold each sample, so the width is rounded up: 12-bit stereo takes 2 bytes a sample
  // and 4 a frame, and the aligned-high flag says the 12 bits sit at the top. A width outside 1 to
  // 32 is the one case that makes DescribeCompression return false.
  auto pcm = [&](UInt32 bits, UInt32 flags) {
    if (bits < 1 || bits > 32) return false;
    const UInt32 bytes = (bits + 7) / 8;
    f->mFormatID = kAudioFormatLinearPCM;
    f->mFormatFlags = flags | ((bits % 8) ? kAudioFormatFlagIsAlignedHigh : 0u);
    f->mBitsPerChannel = bits;
    f->mBytesPerFrame = bytes * channels;
    f->mBytesPerPacket = f->mBytesPerFrame;
    return true;
  };
  if (!aifc || compression == 'NONE') return pcm(sampleSize, packedInteger | kAudioFormatFlagIsBigEndian);
  switch (compression) {
    case 'sowt':
      return pcm(sampleSize, packedInteger);
    case 'fl32':
    case 'fl64': {
      const UInt32 bits = compression == 'fl32' ? 32 : 64;
      f->mFormatID = kAudioFormatLinearPCM;
      f->mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsBigEndian | kAudioFormatFlagIsPacked;
      f->mBitsPerChannel = bits;
      f->mBytesPerFrame = bits / 8 * channels;
      f->mBytesPerPacket = f->mBytesPerFrame;
      return true;
    }
    case 'ulaw':
    case 'alaw':
      f->mFormatID = compression == 'ulaw' ? kAudioFormatULaw : kAudioFormatALaw;
      f->mBitsPerChannel = 8;
      f->mBytesPerFrame = channels;
      f->mBytesPerPacket = channels;
      return true;
    // An 'ima4' packet holds 34 bytes for each channel, 68 for stereo. Bytes per frame stays 0,
    // since a single frame has no whole size of its own.
    case 'ima4':
      f->mFormatID = kAudioFormatAppleIMA4;
      f->mFramesPerPacket = 64;
      f->mBytesPerPacket = 34 * channels;
      return true;
    // An unknown type still succeeds, but its packet size keeps the 0 that AiffParse cleared it
    // to. AudioFileReadPackets tests for that 0 before it divides by the packet size.
    default:
      f->mFormatID = compression;
      f->mFramesPerPacket = 0;
      return true;
  }
}

}  // namespace

OSStatus AiffParse(const ByteSource& source, AiffLayout* layout) {
  if (!layout) return paramErr;
  // Clearing first gives DescribeCompression its zero defaults. After an error the layout may be
  // partly filled, so it means something only with noErr.
  std::memset(layout, 0, sizeof(*layout));
  const UInt64 fileSize = source.Size();
  uint8_t header[12];
  if (!source.ReadAt(0, header, sizeof header)) return kAudioFileInvalidFileError;
  const UInt32 formType = BigU32(header + 8);
  // AudioFileOpen takes this error, unlike the invalid-file one, as leave to try the file as Sound
  // Designer II, so the two must stay distinct.
  if (BigU32(header) != 'FORM' || (formType != 'AIFF' && formType != 'AIFC'))
    return kAudioFileUnsupportedFileTypeError;
  // The FORM size leaves out its own 8-byte header. A size below 4 cannot even cover the form type
  // just read, hence the lower bound of 12.
  const UInt64 formEnd = 8 + UInt64{BigU32(header + 4)};
  if (formEnd > fileSize || formEnd < 12) return kAudioFileInvalidFileError;
  const bool aifc = formType == 'AIFC';

  bool haveCommon = false, haveData = false;
  UInt32 channels = 0, frames = 0, sampleSize = 0, compression = 'NONE';
  double rate = 0;
  UInt64 dataStart = 0, dataBytes = 0;
  // Chunks may come in either order and unknown ones are stepped over. Positions are 64-bit, so
  // adding a 32-bit chunk size cannot wrap, and each round moves on by at least 8 bytes.
  for (UInt64 at = 12; at < formEnd;) {
    uint8_t ck[8];
    if (formEnd - at < 8 || !source.ReadAt(at, ck, 8)) return kAudioFileInvalidFileError;
    const UInt32 id = BigU32(ck);
    const UInt64 size = BigU32(ck + 4);
    const UInt64 body = at + 8;
    // Comparing with the bytes left, rather than adding first, keeps every later read and
    // subtraction inside the form.
    if (size > formEnd - body) return kAudioFileInvalidFileError;
    if (id == 'COMM') {
      uint8_t c[22];
      const UInt64 need = aifc ? 22 : 18;
      // A second common chunk is refused, as is a second sound chunk below, so neither can replace
      // values already taken. AIFC needs 4 bytes more for the compression type.
      if (haveCommon || size < need || !source.ReadAt(body, c, need)) return kAudioFileInvalidFileError;
      channels = BigU16(c);
      frames = BigU32(c + 2);
      sampleSize = BigU16(c + 6);
      rate = Extended80ToDouble(c + 8);
      if (aifc) compression = BigU32(c + 18);
      haveCommon = true;
    } else if (id == 'SSND') {
      uint8_t s[8];
      if (haveData || size < 8 || !source.ReadAt(body, s, 8)) return kAudioFileInvalidFileError;
      const UInt64 offset = BigU32(s);
      // The offset skips bytes ahead of the samples. With a size of 108 and an offset of 20, the
      // samples start 28 bytes into the chunk body and 80 bytes remain.
      if (offset > size - 8) return kAudioFileInvalidFileError;
      dataStart = body + 8 + offset;
      dataBytes = size - 8 - offset;
      haveData = true;
    }
    // Chunks are padded to an even length; a last chunk may lack its pad.
    at = body + size + (size & 1);
  }
  // Written as a negation so that a rate that is not a number is refused too.
  if (!haveCommon || channels == 0 || !(rate > 0) || rate > kMaxSampleRate) return kAudioFileInvalidFileError;

  AudioStreamBasicDescription& f = layout->format;
  f.mSampleRate = rate;
  if (!DescribeCompression(compression, channels, sampleSize, aifc, &f)) return kAudioFileInvalidFileError;
  layout->formType = formType;
  layout->compression = aifc ? compression : 'NONE';
  layout->packetCount = frames;
  layout->maxPacketSize = f.mBytesPerPacket;
  if (f.mBytesPerPacket) {
    // The common chunk's count is taken as packets: 10 stereo 'ima4' packets need 680 bytes. Bytes
    // beyond the declared count are left out of the layout, while too few make the file invalid.
    // The product is 64-bit because the count alone may fill 32 bits.
    layout->dataByteCount = UInt64{frames} * f.mBytesPerPacket;
    if (layout->dataByteCount > dataBytes) return kAudioFileInvalidFileError;
  } else {
    layout->dataByteCount = dataBytes;
  }
  if (layout->dataByteCount > 0 && !haveData) return kAudioFileInvalidFileError;
  // Stays 0 for a file that declares no packets and has no sound chunk.
  layout->dataOffset = dataStart;
  return noErr;
}

// A null pointer is accepted with size 0; that input then goes through AiffParse like any other.
OSStatus AiffParseBytes(const void* bytes, size_t size, AiffLayout* layout) {
  if (!bytes && size) return paramErr;
  BufferSource source(bytes, size);
  return AiffParse(source, layout);
}
