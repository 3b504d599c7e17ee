// Image effects applied to stimulus images before they are shown: random
// degradation of pixel fields, and mirroring of one-bit maps and of pixel
// maps up to 8 bits deep.
//
// Row bytes are taken whole from the buffer's 32-bit count, so buffers
// wider than the 14-bit field allows degrade and flip over every byte.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "stimuli/screen/window/OffscreenBuffers.h"

enum : SInt16 { FLIP_VERTICAL = 1, FLIP_HORIZONTAL = 2 };

// Clears foreground fields (nonzero) with probability `fore_degradation`
// and fills background fields (zero) with probability `back_degradation`,
// over `rowBytes` x the rows of `rect` bytes from `baseAddr`, drawing from
// `globalRandom`: one number per foreground field, and one per background
// field unless the back degradation comes to nothing. 0 and 0 do nothing.
void DegradeBits(float fore_degradation, float back_degradation, Ptr baseAddr, SInt32 rowBytes, const Rect* rect,
                 SInt16 depth);

// Mirrors a buffer in place (FLIP_VERTICAL, FLIP_HORIZONTAL, or both,
// horizontal first); a one-bit map's bounds widen to a whole byte. A pixel
// map buffer goes to FlipPix and takes its pixel map's bounds.
void FlipBits(OffscrBitMap* bm, SInt16 direction);
// The same for a pixel map of at most 8 bits; `baseAddr`, when given,
// replaces its own. A deeper map is refused with a message (OK goes on,
// Cancel unwinds) and left as it was.
void FlipPix(PixMapHandle pixMap, Ptr baseAddr, SInt16 direction);
// Reverses the order of the `groupSize`-bit groups of one byte.
UInt8 flipByteBits(UInt8 byte, SInt16 groupSize);
