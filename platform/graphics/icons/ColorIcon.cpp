// Building colour icon records and plotting them.
#include "platform/graphics/icons/ColorIcon.h"

#include <cstddef>
#include <cstring>

#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/icons/CIconFormat.h"
#include "platform/graphics/icons/IconPlotting.h"
#include "platform/memory/Memory.h"

namespace {

// Converts parsed icon parts into a CIcon record and draws it. The record is a single block with
// the mask rows and then the one-bit rows starting at iconMaskData, whose offset is this constant;
// the colour pixels and the colour table have their own handles. Base addresses are null except
// while PlotCIcon runs, which locks the blocks, fills the addresses in, copies through the mask
// and undoes both.
constexpr size_t kRecordHead = offsetof(CIcon, iconMaskData);

CTabHandle NewIconTable(const CIconParts& parts) {
  const size_t n = parts.colors.size();
  // An empty table still gets room for one entry, while its ctSize becomes -1.
  const Size bytes = Size(offsetof(ColorTable, ctTable) + sizeof(ColorSpec) * (n ? n : 1));
  auto table = reinterpret_cast<CTabHandle>(NewHandleClear(bytes));
  if (!table) return nullptr;
  (**table).ctSeed = int32_t(parts.ctSeed);
  (**table).ctFlags = parts.ctFlags;
  (**table).ctSize = int16_t(n) - 1;
  for (size_t i = 0; i < n; ++i) {
    ColorSpec& spec = (**table).ctTable[i];
    spec.value = int16_t(parts.colors[i].value);
    spec.rgb = RGBColor{parts.colors[i].red, parts.colors[i].green, parts.colors[i].blue};
  }
  return table;
}

int16_t Height(const Rect& r) { return int16_t(r.bottom - r.top); }

}  // namespace

CIconHandle NewCIconFromBytes(const uint8_t* bytes, size_t size) {
  CIconParts parts;
  if (!ParseCIcon(bytes, size, &parts)) {
    LMSetMemErr(paramErr);
    return nullptr;
  }
  const size_t maskBytes = parts.mask.size(), bmapBytes = parts.bmap.size();
  // Sized from the offset of iconMaskData, not sizeof(CIcon), since the rows begin inside the
  // declared struct. A 32 x 32 icon with 4 mask row bytes has 128 mask bytes, so its one-bit rows
  // start at kRecordHead + 128.
  Handle record = NewHandleClear(Size(kRecordHead + maskBytes + bmapBytes));
  Handle data = record ? NewHandle(Size(parts.pixels.size())) : nullptr;
  CTabHandle table = data ? NewIconTable(parts) : nullptr;
  // The table comes last in the chain of allocations, so testing it alone catches a failure of any
  // of the three.
  if (!table) {
    if (data) DisposeHandle(data);
    if (record) DisposeHandle(record);
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  if (!parts.pixels.empty()) std::memcpy(*data, parts.pixels.data(), parts.pixels.size());
  auto icon = reinterpret_cast<CIconHandle>(record);
  CIcon& c = **icon;
  // The parser removed the flag bits; this puts back the one that marks a pixel map, which
  // PlotCIcon passes as a BitMap pointer.
  c.iconPMap.rowBytes = int16_t(parts.pixRowBytes | kPixMapFlag);
  c.iconPMap.bounds = parts.bounds;
  c.iconPMap.hRes = kDefaultResolution;
  c.iconPMap.vRes = kDefaultResolution;
  c.iconPMap.pixelSize = parts.pixelSize;
  c.iconPMap.cmpCount = 1;
  c.iconPMap.cmpSize = parts.pixelSize;
  c.iconPMap.pmTable = table;
  c.iconMask.rowBytes = parts.maskRowBytes;
  c.iconMask.bounds = parts.maskBounds;
  c.iconBMap.rowBytes = parts.bmapRowBytes;
  // Without one-bit rows the parser does not check the stored rectangle, so the icon's own bounds
  // are used.
  c.iconBMap.bounds = parts.bmapRowBytes ? parts.bmapBounds : parts.bounds;
  c.iconData = data;
  auto* rows = reinterpret_cast<uint8_t*>(*record) + kRecordHead;
  // An icon without a one-bit image (or an empty mask) has nothing to copy,
  // and its empty vector may hold no buffer at all.
  if (maskBytes) std::memcpy(rows, parts.mask.data(), maskBytes);
  if (bmapBytes) std::memcpy(rows + maskBytes, parts.bmap.data(), bmapBytes);
  LMSetMemErr(noErr);
  return icon;
}

void DisposeCIcon(CIconHandle theIcon) {
  if (!theIcon) return;
  if (*theIcon) {
    // Both handles are read from the record, so they are released before it. The mask and one-bit
    // rows go with the record itself.
    if ((**theIcon).iconData) DisposeHandle((**theIcon).iconData);
    if ((**theIcon).iconPMap.pmTable) DisposeHandle(reinterpret_cast<Handle>((**theIcon).iconPMap.pmTable));
  }
  DisposeHandle(reinterpret_cast<Handle>(theIcon));
}

void PlotCIcon(const Rect* theRect, CIconHandle theIcon) {
  if (!theRect || !theIcon || !*theIcon || !qd.thePort) return;
  const Handle record = reinterpret_cast<Handle>(theIcon);
  // Saving the state lets a block that was already locked on entry stay locked afterwards.
  const SignedByte recordState = HGetState(record);
  HLock(record);
  CIcon& c = **theIcon;
  const SignedByte dataState = HGetState(c.iconData);
  HLock(c.iconData);
  // The blocks are locked, so the addresses hold while the copy runs.
  auto* rows = reinterpret_cast<Ptr>(c.iconMaskData);
  c.iconMask.baseAddr = rows;
  // This must match the layout made in NewCIconFromBytes, where the one-bit rows directly follow
  // the mask rows.
  c.iconBMap.baseAddr = c.iconBMap.rowBytes ? rows + RowBytesOf(c.iconMask.rowBytes) * Height(c.iconMask.bounds)
                                            : nullptr;
  c.iconPMap.baseAddr = *c.iconData;

  // Depths 1 and 2 count as shallow. An icon without one-bit rows is drawn from its colour pixels
  // at any depth.
  const bool shallow = PortPixelDepth(qd.thePort) < 4;
  const BitMap* source = shallow && c.iconBMap.rowBytes ? &c.iconBMap
                                                        : reinterpret_cast<const BitMap*>(&c.iconPMap);
  PlotMaskedBits(source, &c.iconMask, theRect, srcCopy);

  // The addresses are cleared before unlocking because the blocks may move afterwards.
  c.iconMask.baseAddr = nullptr;
  c.iconBMap.baseAddr = nullptr;
  c.iconPMap.baseAddr = nullptr;
  // c refers into the record, so the record's own state is restored last.
  HSetState(c.iconData, dataState);
  HSetState(record, recordState);
}
