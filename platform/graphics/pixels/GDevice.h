// Graphics devices: the virtual screens, each with a global rectangle, a
// depth and a pixel buffer in the original layout, and the current device
// that new colour ports and colour mapping use.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/PixMap.h"

struct GDevice;
using GDPtr = GDevice*;
using GDHandle = GDevice**;

struct GDevice {
  int16_t gdRefNum;
  int16_t gdID;
  int16_t gdType;  // clutType, fixedType or directType
  Handle gdITable;
  int16_t gdResPref;
  Handle gdSearchProc;
  Handle gdCompProc;
  int16_t gdFlags;
  PixMapHandle gdPMap;
  int32_t gdRefCon;
  GDHandle gdNextGD;
  Rect gdRect;  // global rectangle
  int32_t gdMode;
  int16_t gdCCBytes;
  int16_t gdCCDepth;
  Handle gdCCXData;
  Handle gdCCXMask;
  int32_t gdReserved;
};

enum : int16_t { clutType = 0, fixedType = 1, directType = 2 };

// Bit numbers in gdFlags for TestDeviceAttribute.
enum : int16_t {
  gdDevType = 0,  // set: colour, clear: monochrome
  burstDevice = 7,
  ext32Device = 8,
  ramInit = 10,
  mainScreen = 11,
  allInit = 12,
  screenDevice = 13,
  noDriver = 14,
  screenActive = 15,
};

// A virtual screen: global rectangle and depth (1, 2, 4, 8, 16 or 32).
struct VirtualScreen {
  Rect rect;
  int16_t depth;
};

// Replaces the screens; the first one is the main screen and must have its
// top-left at (0, 0). Resets the current device to the main one and the
// screen globals. Default: one 1024 x 768 screen at 32 bits.
void SetVirtualScreens(const std::vector<VirtualScreen>& screens);
std::vector<VirtualScreen> DefaultVirtualScreens();

GDHandle GetMainDevice();
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle gd);
GDHandle GetGDevice();
void SetGDevice(GDHandle gd);
// The deepest device that intersects the global rectangle, or null.
GDHandle GetMaxDevice(const Rect* globalRect);
Boolean TestDeviceAttribute(GDHandle gd, int16_t attribute);
void SetDeviceAttribute(GDHandle gd, int16_t attribute, Boolean value);
// Pixel depth of a device.
int16_t GetDeviceDepth(GDHandle gd);
// The colour halfway between background and foreground that the device
// shows, in *foreGround; false (and *foreGround unchanged) when the device
// has no colour strictly between the two.
Boolean GetGray(GDHandle gd, const RGBColor* backGround, RGBColor* foreGround);
// A device that is not a screen, for off-screen worlds; disposed by the caller.
GDHandle NewGDevice(int16_t refNum, int32_t mode);
void DisposeGDevice(GDHandle gd);
