// Off-screen graphics worlds: a colour port, a device of its own and a
// pixel block from the memory service (so shortages report -108).
#include "platform/graphics/pixels/GWorld.h"

#include <new>
#include <unordered_map>

#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/memory/Memory.h"

namespace {

// What a world owns besides its port. The table is keyed by the port, and a port counts as a world
// only while it has an entry there.
struct World {
  GDHandle device = nullptr;
  Handle pixels = nullptr;
  GWorldFlags state = pixelsLocked;
};

std::unordered_map<GrafPtr, World>& Worlds() {
  static std::unordered_map<GrafPtr, World> worlds;
  return worlds;
}

gworld_test::NewGWorldHook g_newWorldHook = nullptr;

// The pointer refers into the table and holds until that world's entry is erased; adding other
// worlds doesn't move it.
World* FindWorld(GrafPtr port) {
  auto it = Worlds().find(port);
  return it == Worlds().end() ? nullptr : &it->second;
}

// Searches all worlds, since the table is keyed by port. The port's map and the device's map are
// both accepted, so callers may pass either one.
World* WorldOfPixMap(PixMapHandle pm) {
  for (auto& [port, world] : Worlds())
    if (port->portPixMap == pm || (**world.device).gdPMap == pm) return &world;
  return nullptr;
}

bool ValidDepth(int16_t d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }

// Fills a new world's pixels with white at its depth.
void FillWhite(const PixelTarget& t) {
  uint32_t white = RGBToPixelValue(t, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  for (int32_t y = t.bounds.top; y < t.bounds.bottom; ++y)
    for (int32_t x = t.bounds.left; x < t.bounds.right; ++x) SetPixelValue(t, x, y, white);
}

// Takes whichever parts exist, so a half-built world and a finished one are torn down the same
// way. The port is closed before its memory is released.
void FreeParts(GrafPtr port, GDHandle device, Handle pixels) {
  if (port) {
    ClosePort(port);
    DisposePtr(reinterpret_cast<Ptr>(port));
  }
  if (device) DisposeGDevice(device);
  if (pixels) DisposeHandle(pixels);
}

}  // namespace

// Neither aGDevice nor flags affects the result: a world gets a device of its own whatever is
// passed. The output pointer is cleared before the other checks, so it is null after every later
// failure.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  (void)aGDevice;
  (void)flags;
  if (!offscreenGWorld) return paramErr;
  *offscreenGWorld = nullptr;
  if (!boundsRect || EmptyRect(boundsRect)) return paramErr;
  int16_t depth = pixelDepth;
  if (depth == 0) {
    // With depth 0 and no screen under the rectangle, the main device's depth is used.
    GDHandle gd = GetMaxDevice(boundsRect);
    depth = GetDeviceDepth(gd ? gd : GetMainDevice());
  }
  if (!ValidDepth(depth)) return paramErr;
  int32_t width = boundsRect->right - boundsRect->left;
  int32_t height = boundsRect->bottom - boundsRect->top;
  int32_t rowBytes = LongRowBytes(width, depth);
  // The row length shares its field with the flag bits, so a wider row would spill into them.
  if (rowBytes > kRowBytesMask) return paramErr;

  GDHandle device = NewGDevice(0, -1);
  if (!device) return memFullErr;
  Handle pixels = NewHandle(static_cast<Size>(rowBytes) * height);
  GrafPtr port = reinterpret_cast<GrafPtr>(NewPtrClear(static_cast<Size>(sizeof(GrafPort))));
  PixMapHandle pm = (**device).gdPMap;
  if (!pixels || !port || SetPixMapDepth(pm, depth) != noErr) {
    FreeParts(port, device, pixels);
    return memFullErr;
  }
  if (cTable && depth <= 8) {
    // The world gets its own copy of the table, and the caller keeps ownership of the one passed
    // in. Copying before the default table is disposed means a failed copy leaves the map intact
    // for FreeParts.
    Handle copy = reinterpret_cast<Handle>(cTable);
    if (HandToHand(&copy) != noErr) {
      FreeParts(port, device, pixels);
      return memFullErr;
    }
    DisposeCTable((**pm).pmTable);
    (**pm).pmTable = reinterpret_cast<CTabHandle>(copy);
  }
  // baseAddr below keeps the raw address of the block, so the block must stay locked for the
  // world's whole life.
  HLock(pixels);
  (**pm).baseAddr = *pixels;
  (**pm).rowBytes = static_cast<int16_t>(rowBytes | (kPixMapFlag & 0xFFFF));
  (**pm).bounds = *boundsRect;
  GDevice& d = **device;
  d.gdRect = *boundsRect;
  d.gdType = depth <= 8 ? clutType : directType;
  SetDeviceAttribute(device, gdDevType, depth > 1);
  SetDeviceAttribute(device, noDriver, true);
  // Needs the address, row length and bounds set above.
  FillWhite(ResolvePixMap(pm));

  // The port takes its pixel map from the current device: make it the world's.
  GrafPtr savedPort = qd.thePort;
  GDHandle savedDevice = GetGDevice();
  SetGDevice(device);
  OpenCPort(port);
  SetGDevice(savedDevice);
  // Opening a port makes it current, so the old one is put back and creating a world leaves both
  // port and device as they were.
  qd.thePort = savedPort;
  if (!port->portPixMap || !port->visRgn || !port->clipRgn) {
    FreeParts(port, device, pixels);
    return memFullErr;
  }
  port->portRect = *boundsRect;
  RectRgn(port->visRgn, boundsRect);
  Worlds()[port] = World{device, pixels, pixelsLocked};
  *offscreenGWorld = port;
  if (g_newWorldHook) g_newWorldHook(port);
  return noErr;
}

void DisposeGWorld(GWorldPtr offscreenWorld) {
  World* w = FindWorld(offscreenWorld);
  if (!w) return;
  // The record is copied out because erasing the entry destroys what w points to.
  World world = *w;
  Worlds().erase(offscreenWorld);
  if (GetGDevice() == world.device) SetGDevice(GetMainDevice());
  FreeParts(offscreenWorld, world.device, world.pixels);
}

// Builds a second world, copies the picture across and disposes the old one. The world's address
// therefore changes, and callers must drop saved copies of the port, device and pixel map. When
// the new world can't be made, the old one is left untouched and gwFlagErr is returned.
GWorldFlags UpdateGWorld(GWorldPtr* offscreenGWorld, int16_t pixelDepth, const Rect* boundsRect,
                         CTabHandle cTable, GDHandle aGDevice, GWorldFlags flags) {
  if (!offscreenGWorld || !FindWorld(*offscreenGWorld)) return gwFlagErr;
  GWorldPtr old = *offscreenGWorld;
  GWorldPtr fresh = nullptr;
  // Depth 0 means the old world's depth here, not that of the screens as in NewGWorld.
  if (pixelDepth == 0) pixelDepth = (**old->portPixMap).pixelSize;
  if (NewGWorld(&fresh, pixelDepth, boundsRect, cTable, aGDevice, flags) != noErr) return gwFlagErr;
  GrafPtr savedPort = qd.thePort;
  GDHandle savedDevice = GetGDevice();
  // CopyBits colours by the current port, so the new world has to be current during the copy.
  SetGWorld(fresh, nullptr);
  const BitMap* src = &old->portBits;
  const BitMap* dst = &fresh->portBits;
  // Stretching wins when both flags are set. With neither, nothing is copied and the new world
  // stays white.
  if (flags & stretchPix) {
    CopyBits(src, dst, &old->portRect, &fresh->portRect, srcCopy, nullptr);
  } else if (flags & clipPix) {
    Rect common;
    // Both rectangles are compared in the same coordinates: going from 0..100 to 0..60 keeps
    // columns 0 to 59.
    if (SectRect(&old->portRect, &fresh->portRect, &common))
      CopyBits(src, dst, &common, &common, srcCopy, nullptr);
  }
  bool wasCurrent = savedPort == old;
  // If the old world was current, its replacement takes over. This must come before the disposal,
  // which would otherwise free the current port.
  SetGWorld(wasCurrent ? fresh : savedPort, wasCurrent ? nullptr : savedDevice);
  DisposeGWorld(old);
  *offscreenGWorld = fresh;
  return (flags & (clipPix | stretchPix)) ? (flags & (clipPix | stretchPix)) : reallocPix;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
  if (port) *port = qd.thePort;
  if (gdh) *gdh = GetGDevice();
}

// For a world, gdh is ignored in favour of its own device. For another port, a null gdh leaves the
// current device as it is.
void SetGWorld(CGrafPtr port, GDHandle gdh) {
  if (World* w = FindWorld(port)) {
    SetPort(port);
    SetGDevice(w->device);
    return;
  }
  SetPort(port);
  if (gdh) SetGDevice(gdh);
}

GDHandle GetGWorldDevice(GWorldPtr offscreenGWorld) {
  World* w = FindWorld(offscreenGWorld);
  return w ? w->device : nullptr;
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld) {
  return FindWorld(offscreenGWorld) ? offscreenGWorld->portPixMap : nullptr;
}

Boolean IsGWorld(CGrafPtr port) { return FindWorld(port) != nullptr; }

// The pixels never move or get purged, so locking only records the state.
Boolean LockPixels(PixMapHandle pm) {
  if (World* w = WorldOfPixMap(pm)) w->state |= pixelsLocked;
  return pm && (**pm).baseAddr;
}

void UnlockPixels(PixMapHandle pm) {
  if (World* w = WorldOfPixMap(pm)) w->state &= ~pixelsLocked;
}

GWorldFlags GetPixelsState(PixMapHandle pm) {
  World* w = WorldOfPixMap(pm);
  // A map that belongs to no world is reported as locked.
  return w ? w->state : pixelsLocked;
}

void SetPixelsState(PixMapHandle pm, GWorldFlags state) {
  // Other bits are dropped, so the stored state holds only these two flags.
  if (World* w = WorldOfPixMap(pm)) w->state = state & (pixelsLocked | pixelsPurgeable);
}

Boolean PixMap32Bit(PixMapHandle) { return false; }

namespace gworld_test {
size_t LiveGWorlds() { return Worlds().size(); }
void SetNewGWorldHook(NewGWorldHook hook) { g_newWorldHook = hook; }
}  // namespace gworld_test
