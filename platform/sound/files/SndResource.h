// The reader of 'snd ' resources: formats 1 and 2, whose first sound or
// buffer command points at a sampled-sound header (standard, extended or
// compressed) inside the resource.
//
// Every count and offset is checked against the resource's size: a damaged
// resource is refused with badFormat, never read past its end.
#pragma once

#include <cstddef>

#include "platform/sound/output/AudioTypes.h"

enum : OSErr {
  badFormat = -206,
  badChannel = -205,  // a channel command this layer does not take
};

enum : UInt16 {
  soundCmd = 80,
  bufferCmd = 81,
  dataOffsetFlag = 0x8000,
};

enum : UInt8 {
  stdSH = 0x00,
  extSH = 0xFF,
  cmpSH = 0xFE,
};

struct SndSampled {
  AudioStreamBasicDescription format;  // packets of one frame
  UInt32 frames;
  UInt32 dataOffset;  // first sample byte within the resource
  UInt32 dataBytes;
  UInt8 encode;       // stdSH, extSH or cmpSH
};

// Finds the sampled sound of the resource bytes; also the entry point for
// fuzzing the reader.
OSErr SndParse(const void* bytes, size_t size, SndSampled* sound);
