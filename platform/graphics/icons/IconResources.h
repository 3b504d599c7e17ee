// Icons and cursors by resource ID: 'ICON', 'cicn' and 'crsr' lookups in
// the open resource files, and icon families ('ICN#', 'icl4', 'icl8' and
// the small 'ics#', 'ics4', 'ics8' of one ID) plotted with the member that
// suits the rectangle and the port's depth.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/icons/ColorCursor.h"
#include "platform/graphics/icons/ColorIcon.h"
#include "platform/graphics/icons/Icons.h"

// The 'ICON' resource's handle (it stays the resource's), or null with
// ResError() telling why.
Handle GetIcon(int16_t iconID);
// A new colour icon record from the 'cicn' resource; the caller releases it
// with DisposeCIcon. Null when the resource is missing (ResError()
// resNotFound), damaged (MemError() paramErr) or memory is short (-108).
CIconHandle GetCIcon(int16_t iconID);
// A new colour cursor record from the 'crsr' resource; the caller releases
// it with DisposeCCursor. Null as for GetCIcon.
CCrsrHandle GetCCursor(int16_t crsrID);

// Plots the icon family `theResID` into `theRect` of the current port. A
// rectangle of at most 16 by 16 takes the small members, any other the
// large ones; a size with no one-bit member gives way to the other size.
// From 4 bits a pixel the 4-bit colour member is drawn, from 8 bits the
// 8-bit one (falling back to the 4-bit one), each through the one-bit
// member's mask and with the standard colour table of its depth; else the
// one-bit image. kTransformSelected darkens the colours (inverts the
// one-bit image), kTransformDisabled greys the shape out. resNotFound and
// nothing drawn when the family has no one-bit member.
OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                 int16_t theResID);
// Plots a colour icon record with a transform, as PlotIconID does.
OSErr PlotCIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                      CIconHandle theCIcon);
