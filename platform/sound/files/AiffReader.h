// The AIFF and AIFC reader: finds the common chunk and the sound data of a
// file and describes them as a stream description with packet and byte
// counts.
//
// Every chunk size, count and offset is checked against the bytes present,
// so a damaged file is refused (kAudioFileInvalidFileError) rather than read
// past its end. Linear PCM (AIFF, AIFC 'NONE', 'sowt', 'fl32', 'fl64') and
// the 8-bit laws ('ulaw', 'alaw') have fixed bytes per frame; 'ima4' has
// packets of 64 frames; any other compression is described with bytes per
// packet, frames per packet and bytes per frame 0, so its data can be
// neither selected nor played.
#pragma once

#include <cstddef>

#include "platform/sound/output/AudioTypes.h"
#include "platform/sound/files/SoundBytes.h"

struct AiffLayout {
  AudioStreamBasicDescription format;
  UInt32 formType;      // 'AIFF' or 'AIFC'
  UInt32 compression;   // 'NONE' for AIFF
  UInt64 packetCount;   // packets of sound data
  UInt64 dataByteCount; // bytes of sound data
  UInt32 maxPacketSize; // bytes of the largest packet; 0 when unknown
  UInt64 dataOffset;    // where the sound data starts in the file
};

// Reads the layout of the file in `source`.
OSStatus AiffParse(const ByteSource& source, AiffLayout* layout);

// The same over bytes in memory: the entry point for fuzzing the reader.
OSStatus AiffParseBytes(const void* bytes, size_t size, AiffLayout* layout);
