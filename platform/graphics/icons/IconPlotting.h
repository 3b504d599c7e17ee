// What every icon plot shares: copying an image through a mask into the
// current port, clipped to the port and uncolourised.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/port/Port.h"

// Bits per pixel of what the port draws into (1 for a bit map).
int16_t PortPixelDepth(const GrafPort* port);
// Copies `source` to `dst` (local) where `mask` is black, with the port's
// colours set to black and white for the copy so that colours stay the
// icon's; null mask copies the whole image. Clipped to the port's visible
// and clip regions.
void PlotMaskedBits(const BitMap* source, const BitMap* mask, const Rect* dst, int16_t mode);
// Greys out a plotted shape: the port's background colour over every other
// pixel of the mask (a checkerboard of the grey pattern), scaled to `dst`.
void DimIconShape(const BitMap* mask, const Rect* dst);
