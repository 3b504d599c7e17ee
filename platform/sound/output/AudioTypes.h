// The records and codes shared by the audio services: stream descriptions,
// buffer lists, time stamps, format identifiers and result codes.
//
// A status that names a four-character code reads as that code (the
// diagnostic lines print its bytes), so the codes below are written that way.
#pragma once

#include "platform/base/Types.h"

using Float32 = float;
using Float64 = double;

// For packed interleaved linear PCM a packet is one frame, so the sizes depend on each other:
// stereo 32-bit float has 4 × 2 = 8 bytes per frame, 1 frame per packet and 8 bytes per packet.
struct AudioStreamBasicDescription {
  Float64 mSampleRate;
  UInt32 mFormatID;
  UInt32 mFormatFlags;
  UInt32 mBytesPerPacket;
  UInt32 mFramesPerPacket;
  UInt32 mBytesPerFrame;
  UInt32 mChannelsPerFrame;
  UInt32 mBitsPerChannel;
  UInt32 mReserved;
};
// One 8-byte rate and eight 4-byte fields: 8 + 32 = 40, with no padding. A field added or widened
// stops the build here.
static_assert(sizeof(AudioStreamBasicDescription) == 40, "'dfmt' is 40 bytes");

struct AudioStreamPacketDescription {
  SInt64 mStartOffset;
  UInt32 mVariableFramesInPacket;
  UInt32 mDataByteSize;
};

// The size counts bytes over all channels in the buffer: 128 frames of interleaved stereo floats
// are 128 × 2 × 4 = 1024.
struct AudioBuffer {
  UInt32 mNumberChannels;
  UInt32 mDataByteSize;
  void* mData;
};

// A variable-length record: mBuffers[1] is the first of mNumberBuffers entries. sizeof covers just
// one, so a list of two or more needs room allocated for the rest.
struct AudioBufferList {
  UInt32 mNumberBuffers;
  AudioBuffer mBuffers[1];
};

struct SMPTETime {
  SInt16 mSubframes;
  SInt16 mSubframeDivisor;
  UInt32 mCounter;
  UInt32 mType;
  UInt32 mFlags;
  SInt16 mHours;
  SInt16 mMinutes;
  SInt16 mSeconds;
  SInt16 mFrames;
};

// mHostTime is the platform's microsecond counter here.
struct AudioTimeStamp {
  Float64 mSampleTime;
  UInt64 mHostTime;
  Float64 mRateScalar;
  UInt64 mWordClockTime;
  SMPTETime mSMPTETime;
  UInt32 mFlags;
  UInt32 mReserved;
};

// Bits for AudioTimeStamp::mFlags. A time field means something only when its bit is set, so test
// the bit before reading the field.
enum : UInt32 {
  kAudioTimeStampSampleTimeValid = 1u << 0,
  kAudioTimeStampHostTimeValid = 1u << 1,
};

// Format identifiers.
enum : UInt32 {
  kAudioFormatLinearPCM = 'lpcm',
  kAudioFormatULaw = 'ulaw',
  kAudioFormatALaw = 'alaw',
  kAudioFormatAppleIMA4 = 'ima4',
};

// Linear PCM format flags.
enum : UInt32 {
  kAudioFormatFlagIsFloat = 1u << 0,
  kAudioFormatFlagIsBigEndian = 1u << 1,
  kAudioFormatFlagIsSignedInteger = 1u << 2,
  kAudioFormatFlagIsPacked = 1u << 3,
  kAudioFormatFlagIsAlignedHigh = 1u << 4,
  // With this bit each channel has its own AudioBuffer, and the bytes per frame and per packet
  // then describe a single channel.
  kAudioFormatFlagIsNonInterleaved = 1u << 5,
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  // Little endian has no bit of its own; it is the absence of the big-endian bit, hence the 0
  // below.
  kAudioFormatFlagsNativeEndian = kAudioFormatFlagIsBigEndian,
#else
  kAudioFormatFlagsNativeEndian = 0,
#endif
  // Comes to 1 | 8 = 9 on a little-endian machine and 11 on a big-endian one. The non-interleaved
  // bit is clear, so channels share one buffer.
  kAudioFormatFlagsNativeFloatPacked = kAudioFormatFlagIsFloat | kAudioFormatFlagsNativeEndian |
                                       kAudioFormatFlagIsPacked,
};

// Result codes of the audio services.
enum : OSStatus {
  kAudioFileUnspecifiedError = 'wht?',
  kAudioFileUnsupportedFileTypeError = 'typ?',
  kAudioFileUnsupportedDataFormatError = 'fmt?',
  kAudioFileUnsupportedPropertyError = 'pty?',
  kAudioFileBadPropertySizeError = '!siz',
  kAudioFilePermissionsError = 'prm?',
  kAudioFileInvalidFileError = 'dta?',
  kAudioFileInvalidPacketOffsetError = 'pck?',
  kAudioFileEndOfFileError = -39,

  // Same value as the file services' 'fmt?', as '!siz' is shared by three services. One switch
  // cannot list both names as cases, and the value alone does not tell which service failed.
  kAudioConverterErr_FormatNotSupported = 'fmt?',
  kAudioConverterErr_PropertyNotSupported = 'prop',
  kAudioConverterErr_InvalidInputSize = 'insz',
  kAudioConverterErr_BadPropertySizeError = '!siz',
  kAudioConverterErr_RequiresPacketDescriptionsError = '!pkd',
  kAudioConverterErr_InputSampleRateOutOfRange = '!isr',
  kAudioConverterErr_OutputSampleRateOutOfRange = '!osr',

  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_InvalidElement = -10877,
  kAudioUnitErr_NoConnection = -10876,
  kAudioUnitErr_FailedInitialization = -10875,
  kAudioUnitErr_FormatNotSupported = -10868,
  kAudioUnitErr_Uninitialized = -10867,
  kAudioUnitErr_InvalidScope = -10866,
  kAudioUnitErr_InvalidPropertyValue = -10851,

  kAudioHardwareNotRunningError = 'stop',
  kAudioHardwareUnspecifiedError = 'what',
  kAudioHardwareUnknownPropertyError = 'who?',
  kAudioHardwareBadPropertySizeError = '!siz',
  kAudioHardwareIllegalOperationError = 'nope',
  kAudioHardwareBadDeviceError = '!dev',
  kAudioHardwareUnsupportedOperationError = 'unop',
};
