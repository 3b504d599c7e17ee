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

// Saves the current port and device and puts them back when it ends, on
// every return and when a cancel unwinds past it; with a port given, that
// port (with its device, as SetGWorld takes them) is current meanwhile.
class GWorldSwitch {
 public:
  // Only saves: for a scope that chooses its port itself.
  GWorldSwitch() : GWorldSwitch(nullptr) {}
  explicit GWorldSwitch(CGrafPtr port, GDHandle gdh = nullptr) {
    GetGWorld(&savedPort_, &savedDevice_);
    if (port) SetGWorld(port, gdh);
  }
  ~GWorldSwitch() { SetGWorld(savedPort_, savedDevice_); }
  GWorldSwitch(const GWorldSwitch&) = delete;
  GWorldSwitch& operator=(const GWorldSwitch&) = delete;

 private:
  CGrafPtr savedPort_ = nullptr;
  GDHandle savedDevice_ = nullptr;
};

Boolean LockPixels(PixMapHandle pm);
void UnlockPixels(PixMapHandle pm);
GWorldFlags GetPixelsState(PixMapHandle pm);
void SetPixelsState(PixMapHandle pm, GWorldFlags state);
Boolean PixMap32Bit(PixMapHandle pm);
