// Icon and cursor lookups by resource ID, and icon-family plotting.
#include "platform/graphics/icons/IconResources.h"

#include <cstring>
#include <vector>

#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/icons/IconPlotting.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

namespace {

// The resource's bytes, or null with the memory error set to what the
// resource service answered.
Handle FindResource(ResType type, int16_t id) {
  Handle h = GetResource(type, id);
  if (!h || !*h) {
    const OSErr err = ResError();
    LMSetMemErr(err != noErr ? err : OSErr(resNotFound));
    return nullptr;
  }
  return h;
}

// A family member of this ID whose block has exactly `size` bytes; a
// member of another size is damaged and counts as missing.
Handle Member(ResType type, int16_t id, Size size) {
  Handle h = GetResource(type, id);
  return h && *h && GetHandleSize(h) == size ? h : nullptr;
}

// A copy of a colour table with every colour at half its intensity: how a
// selected colour icon looks.
CTabHandle Darkened(CTabHandle table) {
  Handle copy = reinterpret_cast<Handle>(table);
  if (HandToHand(&copy) != noErr) return nullptr;
  auto dark = reinterpret_cast<CTabHandle>(copy);
  const int32_t entries = ColorTableEntries(dark);
  for (int32_t i = 0; i < entries; ++i) {
    RGBColor& c = (**dark).ctTable[i].rgb;
    c = RGBColor{uint16_t(c.red / 2), uint16_t(c.green / 2), uint16_t(c.blue / 2)};
  }
  (**dark).ctSeed = GetCTSeed();
  return dark;
}

// Plots `side` x `side` pixels of `depth` bits (standard colours) through
// the mask rows of a one-bit member.
void PlotColourMember(const Rect* r, Handle pixels, int16_t depth, int16_t side, Ptr maskRows,
                      IconTransformType transform) {
  CTabHandle table = GetCTable(depth);
  if (!table) return;
  if (transform & kTransformSelected) {
    CTabHandle dark = Darkened(table);
    DisposeCTable(table);
    if (!dark) return;
    table = dark;
  }
  const SignedByte state = HGetState(pixels);
  HLock(pixels);
  PixMap pm{};
  pm.baseAddr = *pixels;
  pm.rowBytes = int16_t((side * depth / 8) | kPixMapFlag);
  pm.bounds = Rect{0, 0, side, side};
  pm.hRes = kDefaultResolution;
  pm.vRes = kDefaultResolution;
  pm.pixelSize = depth;
  pm.cmpCount = 1;
  pm.cmpSize = depth;
  pm.pmTable = table;
  BitMap mask{maskRows, int16_t(side / 8), Rect{0, 0, side, side}};
  PlotMaskedBits(reinterpret_cast<const BitMap*>(&pm), &mask, r, srcCopy);
  if ((transform & 0xFF) == kTransformDisabled) DimIconShape(&mask, r);
  HSetState(pixels, state);
  DisposeCTable(table);
}

struct Family {
  ResType oneBit, four, eight;
  int16_t side;
};
constexpr Family kLarge{'ICN#', 'icl4', 'icl8', 32};
constexpr Family kSmall{'ics#', 'ics4', 'ics8', 16};

}  // namespace

Handle GetIcon(int16_t iconID) { return FindResource('ICON', iconID); }

CIconHandle GetCIcon(int16_t iconID) {
  Handle h = FindResource('cicn', iconID);
  if (!h) return nullptr;
  const SignedByte state = HGetState(h);
  HLock(h);
  CIconHandle icon = NewCIconFromBytes(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  const OSErr err = MemError();
  HSetState(h, state);
  LMSetMemErr(err);
  return icon;
}

CCrsrHandle GetCCursor(int16_t crsrID) {
  Handle h = FindResource('crsr', crsrID);
  if (!h) return nullptr;
  const SignedByte state = HGetState(h);
  HLock(h);
  CCrsrHandle cursor = NewCCursorFromBytes(reinterpret_cast<const uint8_t*>(*h), size_t(GetHandleSize(h)));
  const OSErr err = MemError();
  HSetState(h, state);
  LMSetMemErr(err);
  return cursor;
}

OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                 int16_t theResID) {
  if (!theRect || !qd.thePort) return paramErr;
  const bool small = theRect->right - theRect->left <= 16 && theRect->bottom - theRect->top <= 16;
  Family f = small ? kSmall : kLarge;
  auto listSize = [](const Family& fam) { return Size(fam.side * fam.side / 8 * 2); };
  Handle list = Member(f.oneBit, theResID, listSize(f));
  if (!list) {
    f = small ? kLarge : kSmall;
    list = Member(f.oneBit, theResID, listSize(f));
  }
  if (!list) return resNotFound;

  const int16_t depth = PortPixelDepth(qd.thePort);
  Handle pixels = nullptr;
  int16_t memberDepth = 0;
  if (depth >= 8 && (pixels = Member(f.eight, theResID, Size(f.side * f.side)))) memberDepth = 8;
  if (!pixels && depth >= 4 && (pixels = Member(f.four, theResID, Size(f.side * f.side / 2))))
    memberDepth = 4;
  if (!pixels) return PlotIconHandle(theRect, align, transform, list);

  // The list may move while the colour member is read: a copy of its mask
  // rows stays put.
  const Size rowsBytes = listSize(f) / 2;
  std::vector<char> maskRows(static_cast<size_t>(rowsBytes));
  std::memcpy(maskRows.data(), *list + rowsBytes, size_t(rowsBytes));
  PlotColourMember(theRect, pixels, memberDepth, f.side, maskRows.data(), transform);
  return noErr;
}

OSErr PlotCIconHandle(const Rect* theRect, IconAlignmentType, IconTransformType transform,
                      CIconHandle theCIcon) {
  if (!theRect || !theCIcon || !*theCIcon || !qd.thePort) return paramErr;
  CTabHandle original = (**theCIcon).iconPMap.pmTable;
  CTabHandle dark = nullptr;
  if ((transform & kTransformSelected) && original) {
    dark = Darkened(original);
    if (dark) (**theCIcon).iconPMap.pmTable = dark;
  }
  PlotCIcon(theRect, theCIcon);
  (**theCIcon).iconPMap.pmTable = original;
  if (dark) DisposeCTable(dark);
  if ((transform & 0xFF) == kTransformDisabled) {
    const Handle record = reinterpret_cast<Handle>(theCIcon);
    const SignedByte state = HGetState(record);
    HLock(record);
    BitMap mask = (**theCIcon).iconMask;
    mask.baseAddr = reinterpret_cast<Ptr>((**theCIcon).iconMaskData);
    DimIconShape(&mask, theRect);
    HSetState(record, state);
  }
  return noErr;
}
