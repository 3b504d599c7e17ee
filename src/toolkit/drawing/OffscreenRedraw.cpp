// The off-screen redraw: the shared buffer, the swap of a port's bits
// between window and buffer, and the clip levels of nested and fallback
// redraws.
#include "toolkit/drawing/OffscreenRedraw.h"

#include <cstdint>
#include <vector>

#include "foundations/memory/MemoryLayer.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/memory/Memory.h"
#include "platform/windows/Window.h"

short redrawLevel = 0;
RedrawBits rdbmap;
Rect rdbounds{};
Handle rdbufferhand = nullptr;
Ptr rdbuffer = nullptr;
SInt32 rdbuffsize = 0;
PixMapHandle rdpixmap = nullptr;
Point position_offset{0, 0};

namespace {

// Clips saved by nested and fallback levels, innermost last; null for a
// level that saved none.
std::vector<RgnHandle> old_regions;
// The port of the open redraw, and whether its outermost level found no
// buffer and only clips.
GrafPtr redrawPort = nullptr;
bool fellBack = false;
// The open redraw's port draws into its window for the time being.
bool suspended = false;
// The buffer holds pixels captured by a start without offDraw.
bool captured = false;

// Makes `bits` what the port draws into.
void InstallBits(GrafPtr port, const RedrawBits& bits) {
  if (bits.kind == RedrawBitsKind::kPixMapHandle && IsColorPort(port)) {
    SetPortPix(reinterpret_cast<PixMapHandle>(bits.baseAddr));
    return;
  }
  const BitMap bm = RedrawBitsAsBitMap(bits);
  SetPortBits(&bm);
}

// A nested or fallback level: erases and clips to its area unless `copy`.
void SetUpClipRgn(const Rect* area, GrafPtr port, short copy) {
  RgnHandle saved = nullptr;
  if (!copy && area) {
    EraseRect(area);
    saved = NewRgn();
    RgnHandle within = saved ? NewRgn() : nullptr;
    if (within) {
      GetClip(saved);
      RectRgn(within, area);
      SectRgn(saved, within, port->clipRgn);
      DisposeRgn(within);
    }
  } else if (!copy) {
    EraseRect(&port->portRect);
  }
  old_regions.push_back(saved);
}

void PopClipLevel() {
  if (old_regions.empty()) return;
  RgnHandle saved = old_regions.back();
  old_regions.pop_back();
  if (saved) {
    SetClip(saved);
    DisposeRgn(saved);
  }
}

void UnlockSharedBuffer() {
  if (rdbufferhand) HUnlock(rdbufferhand);
  rdbuffer = nullptr;
}

// The shared buffer is gone when it was purged since its last use.
void ForgetPurgedBuffer() {
  if (rdbufferhand && !*rdbufferhand) {
    FreeHandle(rdbufferhand);
    rdbufferhand = nullptr;
    rdbuffsize = 0;
  }
}

}  // namespace

int32_t OffscreenRowBytes(int16_t depth, int32_t width) {
  if (width < 0) width = 0;
  const int64_t bytes = int64_t{depth} * width / 8 + 1;
  return static_cast<int32_t>((bytes + 3) & ~int64_t{3});
}

void CopyPixelsUnchanged(const BitMap* from, const BitMap* to, const Rect* srcRect, const Rect* dstRect,
                         RgnHandle rgn) {
  if (!qd.thePort) {
    CopyBits(from, to, srcRect, dstRect, srcCopy, rgn);
    return;
  }
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBForeColor(&black);
  RGBBackColor(&white);
  CopyBits(from, to, srcRect, dstRect, srcCopy, rgn);
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

BitMap RedrawBitsAsBitMap(const RedrawBits& bits) {
  BitMap bm{};
  bm.baseAddr = bits.baseAddr;
  bm.bounds = bits.bounds;
  bm.rowBytes = bits.kind == RedrawBitsKind::kPixMapHandle ? kPixMapHandleFlags
                                                          : static_cast<int16_t>(bits.rowBytes & kRowBytesMask);
  return bm;
}

RedrawBits PortRedrawBits(GrafPtr port) {
  RedrawBits bits;
  if (!port) return bits;
  if (DrawsIntoPixMap(port)) {
    bits.kind = RedrawBitsKind::kPixMapHandle;
    bits.baseAddr = reinterpret_cast<Ptr>(port->portPixMap);
    bits.rowBytes = RowBytesOf((**port->portPixMap).rowBytes);
    bits.bounds = (**port->portPixMap).bounds;
  } else {
    bits.baseAddr = port->portBits.baseAddr;
    bits.rowBytes = RowBytesOf(port->portBits.rowBytes);
    bits.bounds = port->portBits.bounds;
  }
  return bits;
}

short AllocateOffscreenBuffer(RedrawBits* description, GrafPtr port, short isColor) {
  if (!description || !port) return 0;
  const bool color = isColor && port->portPixMap;
  const int16_t depth = color ? (**port->portPixMap).pixelSize : 1;
  const int32_t width = rdbounds.right - rdbounds.left;
  const int32_t height = rdbounds.bottom > rdbounds.top ? rdbounds.bottom - rdbounds.top : 0;
  const int32_t rowBytes = OffscreenRowBytes(depth, width);
  // A pixel map keeps 14 bits of row bytes: a wider buffer cannot be drawn into.
  if (rowBytes > kRowBytesMask) return 0;
  const int64_t size = int64_t{height} * rowBytes;
  if (size > INT32_MAX) return 0;

  ForgetPurgedBuffer();
  if (!rdbufferhand || rdbuffsize < size) {
    if (rdbufferhand) FreeHandle(rdbufferhand);
    rdbufferhand = nullptr;
    rdbuffsize = 0;
    const SInt16 wasOK = allocationFailureOK;
    allocationFailureOK = 1;
    Handle h = MallocHandle(static_cast<SInt32>(size > 0 ? size : rowBytes), 1);
    allocationFailureOK = wasOK;
    if (!h) {
      memoryShortageFlag = 1;
      return 0;
    }
    rdbufferhand = h;
    rdbuffsize = static_cast<SInt32>(size);
  }
  HLock(rdbufferhand);
  HPurge(rdbufferhand);
  rdbuffer = *rdbufferhand;

  if (!color) {
    *description = RedrawBits{RedrawBitsKind::kBitMap, rdbuffer, rowBytes, rdbounds};
    return 1;
  }
  if (!rdpixmap) {
    rdpixmap = NewPixMap();
    if (!rdpixmap) {
      UnlockSharedBuffer();
      return 0;
    }
    // The buffer borrows each port's colour table instead.
    if ((**rdpixmap).pmTable) DisposeCTable((**rdpixmap).pmTable);
    (**rdpixmap).pmTable = nullptr;
  }
  const PixMap& from = **port->portPixMap;
  PixMap& pm = **rdpixmap;
  pm.baseAddr = rdbuffer;
  pm.rowBytes = static_cast<int16_t>(rowBytes | (kPixMapFlag & 0xFFFF));
  pm.bounds = rdbounds;
  pm.hRes = from.hRes;
  pm.vRes = from.vRes;
  pm.pixelType = from.pixelType;
  pm.pixelSize = from.pixelSize;
  pm.cmpCount = from.cmpCount;
  pm.cmpSize = from.cmpSize;
  pm.pixelFormat = from.pixelFormat;
  pm.pmTable = from.pmTable;
  *description = RedrawBits{RedrawBitsKind::kPixMapHandle, reinterpret_cast<Ptr>(rdpixmap), rowBytes, rdbounds};
  return 1;
}

void OffscreenWindowUtilsStart(const Rect* area, short copy, RgnHandle rgn, short offDraw,
                               OffscreenEffectProc Effect) {
  GrafPtr port = qd.thePort;
  if (offDraw) {
    ++redrawLevel;
    if (redrawLevel > 1 || !port) {
      // Without a port the level can only be counted, so that its end pairs.
      if (!port) {
        old_regions.push_back(nullptr);
        if (redrawLevel == 1) fellBack = true;
      } else {
        SetUpClipRgn(area, port, copy);
      }
      return;
    }
    redrawPort = port;
    suspended = false;
    captured = false;  // the buffer is the redraw's now
  } else if (!port || redrawLevel > 0) {
    // A capture would take the buffer and the window's bits from under an
    // open redraw.
    return;
  }
  rdbmap = PortRedrawBits(port);
  rdbounds = area ? *area : port->portRect;

  RedrawBits buffer;
  if (!AllocateOffscreenBuffer(&buffer, port, DrawsIntoPixMap(port))) {
    if (offDraw) {
      fellBack = true;
      SetUpClipRgn(area, port, copy);
    }
    return;
  }
  if (copy && port->visRgn) {
    Rect part;
    if (SectRect(&rdbounds, &(**port->visRgn).rgnBBox, &part)) {
      const BitMap from = RedrawBitsAsBitMap(rdbmap);
      const BitMap to = RedrawBitsAsBitMap(buffer);
      CopyPixelsUnchanged(&from, &to, &part, &part, rgn);
    }
  }
  if (!offDraw) {
    rdbmap = buffer;
    captured = true;
    return;
  }
  Point topLeft{rdbounds.top, rdbounds.left};
  LocalToGlobal(&topLeft);
  position_offset = topLeft;
  InstallBits(port, buffer);
  if (!copy) EraseRect(&rdbounds);
  if (Effect) {
    const BitMap window = RedrawBitsAsBitMap(rdbmap);
    const BitMap into = RedrawBitsAsBitMap(buffer);
    Effect(&window, &into, &rdbounds);
  }
}

void OffscreenWindowUtilsEnd(short validateRegion, RgnHandle rgn, short endDraw, OffscreenEffectProc Effect) {
  if (endDraw) {
    if (redrawLevel <= 0) return;
    --redrawLevel;
    if (redrawLevel > 0 || fellBack) {
      GrafPtr port = qd.thePort;
      if (validateRegion && port && port->clipRgn) ValidRgn(port->clipRgn);
      PopClipLevel();
      if (redrawLevel == 0) {
        fellBack = false;
        redrawPort = nullptr;
      }
      return;
    }
    PortSwitch scope(redrawPort);
    GrafPtr port = qd.thePort;
    // A suspended redraw has the window's bits in place and the buffer aside.
    const RedrawBits window = suspended ? PortRedrawBits(port) : rdbmap;
    const RedrawBits buffer = suspended ? rdbmap : PortRedrawBits(port);
    InstallBits(port, window);
    rdbmap = window;
    position_offset = Point{0, 0};
    suspended = false;
    redrawPort = nullptr;
    const BitMap from = RedrawBitsAsBitMap(buffer);
    if (Effect) {
      const BitMap to = RedrawBitsAsBitMap(window);
      Effect(&from, &to, &rdbounds);
    } else {
      CopyPixelsUnchanged(&from, &port->portBits, &rdbounds, &rdbounds, rgn);
    }
    UnlockSharedBuffer();
    if (validateRegion) ValidRect(&rdbounds);
    return;
  }
  GrafPtr port = qd.thePort;
  if (!captured || !port) return;
  captured = false;
  const BitMap from = RedrawBitsAsBitMap(rdbmap);
  CopyPixelsUnchanged(&from, &port->portBits, &rdbounds, &rdbounds, rgn);
  UnlockSharedBuffer();
  if (validateRegion) ValidRect(&rdbounds);
}

short OffscreenOn() { return redrawLevel > 0 ? 1 : 0; }

void SuspendOrResumeWindowRedraw() {
  if (redrawLevel <= 0 || fellBack || !redrawPort) return;
  PortSwitch scope(redrawPort);
  GrafPtr port = qd.thePort;
  const RedrawBits now = PortRedrawBits(port);
  if (suspended) {
    // Measured while the window's bits are in place.
    Point topLeft{rdbounds.top, rdbounds.left};
    LocalToGlobal(&topLeft);
    InstallBits(port, rdbmap);
    position_offset = topLeft;
  } else {
    InstallBits(port, rdbmap);
    position_offset = Point{0, 0};
  }
  rdbmap = now;
  suspended = !suspended;
}
