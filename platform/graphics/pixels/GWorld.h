// Off-screen graphics worlds: a colour port drawing into pixels of its own,
// with a device of its own that carries the world's depth and colours.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"

using QDErr = int16_t;
using GWorldFlags = uint32_t;

enum : GWorldFlags {
  pixPurge = 1u << 0,
  noNewDevice = 1u << 1,
  useTempMem = 1u << 2,
  keepLocal = 1u << 3,
  pixelsPurgeable = 1u << 6,
  pixelsLocked = 1u << 7,
  // UpdateGWorld results
  mapPix = 1u << 16,
  newDepth = 1u << 17,
  alignPix = 1u << 18,
  newRowBytes = 1u << 19,
  reallocPix = 1u << 20,
  clipPix = 1u << 28,
  stretchPix = 1u << 29,
  ditherPix = 1u << 30,
  gwFlagErr = 1u << 31,
};

// A world of boundsRect at pixelDepth (0: the deepest device under
// boundsRect taken as global), with cTable or the standard table of the
// depth. -108 and *offscreenGWorld null when memory is short; paramErr for
// a bad depth or an empty rectangle.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);
void DisposeGWorld(GWorldPtr offscreenWorld);
// Reallocates the world for a new rectangle or depth, keeping what it can
// of the picture (clipPix or stretchPix).
GWorldFlags UpdateGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                         CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags);

void GetGWorld(CGrafPtr* port, GDHandle* gdh);
// Makes port current; a world brings its own device, any other port gdh.
void SetGWorld(CGrafPtr port, GDHandle gdh);
GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld);
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
Boolean IsGWorld(CGrafPtr port);

Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
GWorldFlags GetPixelsState(PixMapHandle pm);
void SetPixelsState(PixMapHandle pm, GWorldFlags state);
Boolean PixMap32Bit(PixMapHandle pm);
