// The virtual screens and the device list.
//
// Each screen owns a pixel buffer in its depth's layout; its pixel map's
// bounds are the screen's global rectangle.
#include "platform/graphics/pixels/GDevice.h"

#include <memory>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/port/Port.h"
#include "platform/memory/Memory.h"

namespace {

struct Screen {
  GDHandle device = nullptr;
  std::vector<uint8_t> pixels;
};

struct DeviceState {
  std::vector<Screen> screens;
  GDHandle current = nullptr;
  bool initialised = false;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

// The arithmetic is unsigned because screenActive is bit 15, the sign bit of gdFlags.
void SetFlag(GDHandle gd, int16_t bit, bool on) {
  uint16_t flags = static_cast<uint16_t>((**gd).gdFlags);
  if (on) flags |= static_cast<uint16_t>(1u << bit);
  else flags &= static_cast<uint16_t>(~(1u << bit));
  (**gd).gdFlags = static_cast<int16_t>(flags);
}

// The record starts zeroed, so the next link is null and the flags are clear until the caller sets
// them. The result is null when either allocation fails, and memFullErr is stored after the handle
// is disposed so that it is the error left behind.
GDHandle MakeDevice(int16_t refNum, int32_t mode) {
  Handle h = NewHandleClear(static_cast<Size>(sizeof(GDevice)));
  if (!h) return nullptr;
  GDHandle gd = reinterpret_cast<GDHandle>(h);
  PixMapHandle pm = NewPixMap();
  if (!pm) {
    DisposeHandle(h);
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  (**gd).gdRefNum = refNum;
  (**gd).gdMode = mode;
  (**gd).gdPMap = pm;
  (**gd).gdResPref = 4;
  return gd;
}

void FreeDevice(GDHandle gd) {
  if (!gd) return;
  DisposePixMap((**gd).gdPMap);
  DisposeHandle(reinterpret_cast<Handle>(gd));
}

// Mirrors the first screen into qd.screenBits. A one-bit screen is described as a plain bit map
// with its pixel address.
void UpdateScreenBits() {
  DeviceState& s = State();
  qd.screenBits = BitMap{};
  if (s.screens.empty()) return;
  PixMapHandle pm = (**s.screens.front().device).gdPMap;
  if ((**pm).pixelSize == 1) {
    qd.screenBits.baseAddr = (**pm).baseAddr;
    qd.screenBits.rowBytes = static_cast<int16_t>(RowBytesOf((**pm).rowBytes));
  } else {
    // A deeper screen can't be expressed as a BitMap, so baseAddr carries the pixel map handle
    // itself and the flag bits in rowBytes mark it as such. Code that reads baseAddr as pixels
    // must test those flags first.
    qd.screenBits.baseAddr = reinterpret_cast<Ptr>(pm);
    qd.screenBits.rowBytes =
        static_cast<int16_t>(RowBytesOf((**pm).rowBytes) | (kPixMapHandleFlags & 0xFFFF));
  }
  qd.screenBits.bounds = (**pm).bounds;
}

// Frees the old devices and pixel buffers before building new ones, so device handles and pixel
// addresses taken from the earlier screens must not be used afterwards. A screen that can't be
// made is skipped and the rest are still built.
void BuildScreens(const std::vector<VirtualScreen>& screens) {
  DeviceState& s = State();
  for (Screen& sc : s.screens) FreeDevice(sc.device);
  s.screens.clear();
  s.current = nullptr;
  s.screens.reserve(screens.size());
  GDHandle prev = nullptr;
  for (size_t k = 0; k < screens.size(); ++k) {
    const VirtualScreen& vs = screens[k];
    int32_t width = vs.rect.right - vs.rect.left, height = vs.rect.bottom - vs.rect.top;
    if (width <= 0 || height <= 0) continue;
    // The numbers follow the position in the request, even after a skipped entry: index 0 gives
    // -50 and index 1 gives -51.
    GDHandle gd = MakeDevice(static_cast<int16_t>(-(static_cast<int>(k) + 50)), 0x80);
    if (!gd) continue;
    PixMapHandle pm = (**gd).gdPMap;
    if (SetPixMapDepth(pm, vs.depth) != noErr) {
      FreeDevice(gd);
      continue;
    }
    if ((**pm).pmTable) (**(**pm).pmTable).ctFlags = kDeviceColorTableFlag;
    Screen sc;
    sc.device = gd;
    int32_t rowBytes = LongRowBytes(width, vs.depth);
    sc.pixels.assign(static_cast<size_t>(rowBytes) * height, 0);
    PixMap& p = **pm;
    // The map points straight into the vector's storage. Moving the Screen into the list keeps
    // that storage, so the address stays good; copying the Screen or resizing its pixels would
    // leave baseAddr dangling.
    p.baseAddr = reinterpret_cast<Ptr>(sc.pixels.data());
    p.rowBytes = static_cast<int16_t>(rowBytes | (kPixMapFlag & 0xFFFF));
    p.bounds = vs.rect;
    GDevice& d = **gd;
    d.gdRect = vs.rect;
    d.gdType = vs.depth <= 8 ? clutType : directType;
    d.gdID = static_cast<int16_t>(k);
    SetFlag(gd, gdDevType, vs.depth > 1);
    SetFlag(gd, screenDevice, true);
    SetFlag(gd, screenActive, true);
    SetFlag(gd, ramInit, true);
    SetFlag(gd, allInit, true);
    // The list is still empty here only for the first screen that was built, which makes that one
    // the main screen even if earlier requests were skipped.
    SetFlag(gd, mainScreen, s.screens.empty());
    if (prev) (**prev).gdNextGD = gd;
    prev = gd;
    // Screens start white: index 0 when indexed, all components set when direct.
    if (vs.depth == 16) {
      // Each 16-bit pixel is stored high byte first, so the pair 7F FF reads as 0x7FFF: five set
      // bits per component and a clear top bit.
      for (size_t b = 0; b + 1 < sc.pixels.size(); b += 2) {
        sc.pixels[b] = 0x7F;
        sc.pixels[b + 1] = 0xFF;
      }
    } else if (vs.depth == 32) {
      for (size_t b = 0; b + 3 < sc.pixels.size(); b += 4) {
        // The first byte of a 32-bit pixel is unused and stays 0; the three components follow it.
        sc.pixels[b] = 0;
        sc.pixels[b + 1] = sc.pixels[b + 2] = sc.pixels[b + 3] = 0xFF;
      }
    }
    s.screens.push_back(std::move(sc));
  }
  if (!s.screens.empty()) s.current = s.screens.front().device;
  // Set even when no screen could be built, so EnsureScreens doesn't replace an empty set with the
  // default; GetMainDevice then returns null.
  s.initialised = true;
  UpdateScreenBits();
}

void EnsureScreens() {
  if (!State().initialised) BuildScreens(DefaultVirtualScreens());
}

}  // namespace

// The rectangle is given as top, left, bottom, right, hence 768 before 1024.
std::vector<VirtualScreen> DefaultVirtualScreens() { return {VirtualScreen{{0, 0, 768, 1024}, 32}}; }

void SetVirtualScreens(const std::vector<VirtualScreen>& screens) { BuildScreens(screens); }

GDHandle GetMainDevice() {
  EnsureScreens();
  return State().screens.empty() ? nullptr : State().screens.front().device;
}

GDHandle GetDeviceList() { return GetMainDevice(); }

GDHandle GetNextDevice(GDHandle gd) { return gd ? (**gd).gdNextGD : nullptr; }

GDHandle GetGDevice() {
  EnsureScreens();
  return State().current;
}

void SetGDevice(GDHandle gd) {
  EnsureScreens();
  // A null device is ignored and the current one stays.
  if (gd) State().current = gd;
}

GDHandle GetMaxDevice(const Rect* globalRect) {
  GDHandle best = nullptr;
  int16_t bestDepth = 0;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    Rect common;
    if (!SectRect(&(**gd).gdRect, globalRect, &common)) continue;
    int16_t depth = GetDeviceDepth(gd);
    // The strict comparison keeps the earlier device in the list when two are equally deep.
    if (depth > bestDepth) {
      best = gd;
      bestDepth = depth;
    }
  }
  return best;
}

Boolean TestDeviceAttribute(GDHandle gd, int16_t attribute) {
  if (!gd || attribute < 0 || attribute > 15) return false;
  return (static_cast<uint16_t>((**gd).gdFlags) >> attribute) & 1;
}

void SetDeviceAttribute(GDHandle gd, int16_t attribute, Boolean value) {
  if (!gd || attribute < 0 || attribute > 15) return;
  SetFlag(gd, attribute, value != 0);
}

int16_t GetDeviceDepth(GDHandle gd) {
  if (!gd || !(**gd).gdPMap) return 0;
  return (**(**gd).gdPMap).pixelSize;
}

GDHandle NewGDevice(int16_t refNum, int32_t mode) { return MakeDevice(refNum, mode); }

void DisposeGDevice(GDHandle gd) {
  // The current device moves to the main screen before the record is freed, so that colour mapping
  // doesn't go on using a disposed handle.
  if (State().current == gd) State().current = GetMainDevice();
  FreeDevice(gd);
}

// Averages the two colours, maps the average to a pixel value and compares it with the values of
// both ends. On a one-bit device with black and white, the average must land on one of the two, so
// the answer is false.
Boolean GetGray(GDHandle gd, const RGBColor* backGround, RGBColor* foreGround) {
  if (!gd || !(**gd).gdPMap || !backGround || !foreGround) return false;
  PixelTarget t = ResolvePixMap((**gd).gdPMap);
  // The sums are widened so that two bright components don't wrap: 0xFFFF and 0 give 0x7FFF.
  RGBColor mid{static_cast<uint16_t>((uint32_t{backGround->red} + foreGround->red) / 2),
               static_cast<uint16_t>((uint32_t{backGround->green} + foreGround->green) / 2),
               static_cast<uint16_t>((uint32_t{backGround->blue} + foreGround->blue) / 2)};
  uint32_t value = RGBToPixelValue(t, mid);
  if (value == RGBToPixelValue(t, *backGround) || value == RGBToPixelValue(t, *foreGround))
    return false;
  *foreGround = PixelValueToRGB(t, value);
  return true;
}
