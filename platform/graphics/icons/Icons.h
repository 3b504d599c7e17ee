// One-bit icons: 'ICON' (32 x 32 image, 128 bytes), the icon lists 'ICN#'
// (32 x 32 image and mask, 256 bytes) and 'ics#' (16 x 16 image and mask,
// 64 bytes), plotted into the current port, scaled to the rectangle and
// clipped to the port.
#pragma once

#include "platform/base/Types.h"

using IconAlignmentType = int16_t;
using IconTransformType = int16_t;

enum : IconAlignmentType { kAlignNone = 0 };

enum : IconTransformType {
  kTransformNone = 0,
  kTransformDisabled = 1,   // every other pixel of the shape left at the background
  kTransformSelected = 0x4000,  // the shape drawn inverted
};

// Plots an 'ICON' image: black bits black, white bits white (srcCopy).
void PlotIcon(const Rect* theRect, Handle theIcon);
// Plots an icon by its block's size: 128 bytes an 'ICON', 256 an 'ICN#',
// 64 an 'ics#' (image through its mask); any other size draws nothing and
// answers paramErr.
OSErr PlotIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                     Handle theIcon);
