// Icons from icon families and colour icons, looked up by extended ID:
// the resource file's reference number in the high 16 bits (0: the
// current chain of files) and the resource ID in the low 16.
#pragma once

#include "platform/base/Types.h"

// Plots a member of the small ('s') or large (any other size) family at
// `dest` of the current port: the one-bit member's mask clears the shape
// (or paints it black when selected), then the colour member that suits
// the screens' depth, or the one-bit image, is drawn over it. `select`
// above 0 draws the selected look, -1 dims the plain icon. A family
// without its one-bit member erases `dest`.
void PlotIconInFamily(short size, SInt32 extID, const Rect* dest, short select);
void PlotSmallIcon(SInt32 extID, const Rect* dest);
void PlotLargeIcon(SInt32 extID, const Rect* dest);

// Plots the colour icon `extID` (or, when `name` is given, the one of that
// name) into `box`; on screens of fewer than 4 bits its one-bit image. A
// missing or damaged icon draws nothing.
void PlotColorIcon(SInt32 extID, const char* name, const Rect* box);

// Icon resources as short as these lack part of their layout and count as
// missing.
constexpr Size kSmallOneBitIconBytes = 64;   // 'ics#': 16 x 16 image and mask
constexpr Size kLargeOneBitIconBytes = 256;  // 'ICN#': 32 x 32 image and mask
constexpr Size kShortestColorIconBytes = 338;  // 'cicn': header, 32 x 32 mask and image
// The bytes of a colour family member: side x side pixels at depth bits.
constexpr Size ColorIconMemberBytes(short side, short depth) { return Size{side} * side * depth / 8; }
