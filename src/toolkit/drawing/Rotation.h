// Rotation of a rectangle of pixels by 90 degrees, for the banner and the
// about box's icon animation.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/shapes/Region.h"

using RotateAllocateProc = Ptr (*)(SInt32 size);
using RotateReleaseProc = OSErr (*)(LogicalAddress ptr);
// Passed for Allocate and Release: NewPtr and DisposePtr.
inline const RotateAllocateProc kRotateNewPtr = reinterpret_cast<RotateAllocateProc>(intptr_t{-1});
inline const RotateReleaseProc kRotateDisposePtr = reinterpret_cast<RotateReleaseProc>(intptr_t{-1});

// Rotates the pixels of `area` in `bmap` (a bit map, or with the pixel-map
// marks a pixel map) clockwise when `cw` is nonzero. The rotated pixels go
// to a new zero-filled block from `Allocate`, or without it into `bmap2`.
// `copyBits` negative copies them back over the largest square at the
// area's top-left; otherwise `bmap` is switched to the rotated pixels and
// `area` becomes the rotated rectangle (with `copyBits` 0 erased, no pixel
// moved); `saveRgn` then keeps the clip and the clip becomes the area, or
// `restoreRgn` becomes the clip. `Release` gives back the block no longer
// used. Answers 1, or 0 when nothing was done (no memory, an unknown
// depth, or rows too long for a pixel map).
short RotatePixmap90(BitMap* bmap, BitMap* bmap2, Rect* area, short cw, short copyBits, RotateAllocateProc Allocate,
                     RotateReleaseProc Release, RgnHandle saveRgn, RgnHandle restoreRgn);
// Rotates `box` of the current port in place.
void RotateBox(Rect* box, short cw);
