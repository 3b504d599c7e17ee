// The painting core under every drawing call: the pixel target and
// clipping of a port, and painting a shape with a pattern and a pen mode
// in the port's colours.
#pragma once

#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/RegionShape.h"

// The pixels a port draws into.
PixelTarget PortTarget(const GrafPort* port);
// Where drawing lands: bits bounds, port rectangle, visible and clip
// regions; for a port on the screens, on any of them.
RegionShape PortDrawClip(const GrafPort* port);
// The same on one of the targets the port's drawing lands on (DrawTargets).
RegionShape PortDrawClip(const GrafPort* port, const PixelTarget& t);
// Pixel values of the port's colours on its target. One-bit targets draw
// any foreground but white as black and any background but black as white.
uint32_t PortForeValue(const GrafPort* port, const PixelTarget& t);
uint32_t PortBackValue(const GrafPort* port, const PixelTarget& t);
// The value that inverts every pixel of the target when xored in.
uint32_t InvertMask(const PixelTarget& t);

// Paints a shape in local coordinates with a pattern mode (patCopy to
// notPatBic, or hilite; source modes are taken as their pattern forms),
// clipped as drawing is.
void PaintShape(GrafPort* port, const RegionShape& shape, const Pattern& pat, int16_t mode);

// Paints the shape with the add-over pen mode (addOver).
void PaintShapeAddOver(GrafPort* port, const RegionShape& shape, const Pattern& pat);
