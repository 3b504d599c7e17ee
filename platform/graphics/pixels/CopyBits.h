// Copies between bit maps and pixel maps of any depths, with transfer
// modes, colourising by the current port's colours, scaling from the
// source rectangle to the destination rectangle, and clipping through a
// mask region (destination coordinates) and, when the destination is the
// current port's bits, its visible and clip regions.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/shapes/Region.h"

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* dstRect, int16_t mode, RgnHandle maskRgn);
// Copies the source pixels where the mask is black (srcCopy), clipped as
// CopyBits is; the mask rectangle maps onto the destination as the source
// rectangle does.
void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
              const Rect* srcRect, const Rect* maskRect, const Rect* dstRect);
// As CopyMask with a mode and a region; a deep mask blends by its darkness.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits,
                  const Rect* srcRect, const Rect* maskRect, const Rect* dstRect, int16_t mode,
                  RgnHandle maskRgn);
