// Decoding the sample formats the converter takes into 32-bit floats in
// the range -1 to 1: linear PCM of 8 to 32 bits (signed or offset binary,
// either byte order), 32- and 64-bit floats (clamped to the range, a NaN
// taken as 0), and the 8-bit mu-law and A-law.
#pragma once

#include <cstddef>

#include "platform/sound/output/AudioTypes.h"

// Whether the samples of `format` can be decoded: one frame per packet,
// interleaved, a supported format.
bool CanDecodeSamples(const AudioStreamBasicDescription& format);

// Decodes `frames` frames of `format` into interleaved floats, one per
// channel of the format.
void DecodeSamples(const AudioStreamBasicDescription& format, const void* from, size_t frames, float* to);

// The 16-bit linear value of one mu-law or A-law byte.
SInt16 ULawToLinear(UInt8 code);
SInt16 ALawToLinear(UInt8 code);
