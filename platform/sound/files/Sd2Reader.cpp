/*
 * Builds the layout of a headerless sample file from facts kept beside its data: the Finder type
 * decides whether the file qualifies, and three text resources give sample size, rate and channel
 * count. Each text is turned into a number, with 0 standing for missing or malformed, so one range
 * check covers both absent and absurd values. The result has the same shape as AiffParse's, which
 * lets the packet reads treat both kinds of file alike.
 */
#include "platform/sound/files/Sd2Reader.h"

#include <cstdlib>
#include <vector>

#include "platform/files/FinderInfo.h"
#include "platform/sound/files/SoundFileFork.h"

namespace {

// A 'STR ' resource's text as a number; 0 when it is not a positive one.
double Value(const std::string& path, SInt16 id) {
  std::vector<uint8_t> bytes;
  if (!ReadForkResource(path, 'STR ', id, &bytes) || bytes.empty()) return 0;
  // The first byte is the text's length; it is cut to the bytes present, so a length that is too
  // great cannot read past the resource.
  size_t length = bytes[0];
  if (length > bytes.size() - 1) length = bytes.size() - 1;
  const std::string text(bytes.begin() + 1, bytes.begin() + 1 + static_cast<long>(length));
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "44100" gives 44100, but "44100 Hz" gives 0.
  return end != text.c_str() && *end == 0 && v > 0 ? v : 0;
}

}  // namespace

OSStatus Sd2Parse(const std::string& path, UInt64 size, AiffLayout* layout) {
  FInfo info;
  if (GetPOSIXFinderInfo(path, &info) != noErr || info.fdType != 'Sd2f') return kAudioFileUnsupportedFileTypeError;
  const double sampleSize = Value(path, 1000), rate = Value(path, 1001), channels = Value(path, 1002);
  // The ranges come before the casts to int, so only small values are converted; a fraction such
  // as 1.5 is then refused.
  if (sampleSize < 1 || sampleSize > 4 || sampleSize != static_cast<int>(sampleSize) || channels < 1 ||
      channels > 32 || channels != static_cast<int>(channels) || rate <= 0 || rate > 10'000'000.0)
    return kAudioFileInvalidFileError;
  const auto bytes = static_cast<UInt32>(sampleSize);
  const auto count = static_cast<UInt32>(channels);
  AudioStreamBasicDescription& f = layout->format;
  f = AudioStreamBasicDescription{};
  f.mSampleRate = rate;
  f.mFormatID = kAudioFormatLinearPCM;
  f.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsBigEndian;
  f.mChannelsPerFrame = count;
  f.mFramesPerPacket = 1;
  f.mBitsPerChannel = bytes * 8;
  f.mBytesPerFrame = bytes * count;
  f.mBytesPerPacket = f.mBytesPerFrame;
  layout->formType = 'Sd2f';
  layout->compression = 'NONE';
  // A partial frame at the end is dropped: 1002 bytes of 16-bit stereo give 250 packets and 1000
  // bytes.
  layout->packetCount = size / f.mBytesPerFrame;
  layout->dataByteCount = layout->packetCount * f.mBytesPerFrame;
  layout->maxPacketSize = f.mBytesPerPacket;
  layout->dataOffset = 0;
  return noErr;
}
