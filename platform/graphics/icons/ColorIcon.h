// Colour icons: the in-memory record built from a 'cicn' resource, and
// plotting it. Deep destinations get the colour pixels, shallow ones (fewer
// than 4 bits) the icon's one-bit image when it has one; both through the
// icon's mask, scaled to the destination rectangle and clipped to the
// current port.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"

// The record as callers know it: the pixel map (its colour table in
// pmTable), the mask and one-bit bit maps, the pixel data handle, then the
// mask rows followed by the one-bit rows. Base addresses are filled in
// while the icon is plotted.
struct CIcon {
  PixMap iconPMap;
  BitMap iconMask;
  BitMap iconBMap;
  Handle iconData;
  int16_t iconMaskData[1];
};
using CIconPtr = CIcon*;
using CIconHandle = CIcon**;

// A colour icon from the stored bytes of a 'cicn'; null when the bytes are
// damaged (MemError() paramErr) or memory is short (-108).
CIconHandle NewCIconFromBytes(const uint8_t* bytes, size_t size);
void PlotCIcon(const Rect* theRect, CIconHandle theIcon);
// Releases the record, its pixel data and its colour table.
void DisposeCIcon(CIconHandle theIcon);
