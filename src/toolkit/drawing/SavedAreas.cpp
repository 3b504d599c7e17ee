// Saved window areas: a header describing the pixels, then the pixels.
#include "toolkit/drawing/SavedAreas.h"

#include <cstdint>
#include <cstring>

#include "foundations/memory/MemoryLayer.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/memory/Memory.h"
#include "toolkit/drawing/OffscreenRedraw.h"

namespace {

// Written at the start of each saved block and compared by HeaderOf before the other fields are
// used.
constexpr uint32_t kSavedAreaTag = 'svar';

struct SavedAreaHeader {
  uint32_t tag;
  int16_t isPixMap;  // kept apart from the row bytes
  int16_t pixelType;
  int16_t pixelSize;
  int16_t cmpCount;
  int16_t cmpSize;
  // Kept without the pixel-map mark; PixMapOver adds the mark when it builds a map.
  int32_t rowBytes;
  int16_t width;
  int16_t height;
};
// The pixels start on an 8-byte boundary after the header.
constexpr Size kHeaderBytes = (sizeof(SavedAreaHeader) + 7) & ~Size{7};

// The header of a saved area, or null when the block is not one whole.
const SavedAreaHeader* HeaderOf(Handle saved) {
  // The size is tested first, so that the tag and the dimensions are read only from a block long
  // enough to hold them.
  if (!saved || !*saved || GetHandleSize(saved) < kHeaderBytes) return nullptr;
  const auto* head = reinterpret_cast<const SavedAreaHeader*>(*saved);
  if (head->tag != kSavedAreaTag || head->width < 0 || head->height < 0) return nullptr;
  // The rows the header promises must lie in the block too, or a restore would read past its end.
  if (GetHandleSize(saved) < kHeaderBytes + Size{head->height} * head->rowBytes) return nullptr;
  return head;
}

// A pixel map like the port's, over the saved pixels.
PixMap PixMapOver(const SavedAreaHeader& head, Ptr pixels, const Rect& bounds, CTabHandle table) {
  // The map borrows `pixels` and `table` and owns neither. `pixels` points into the saved handle,
  // so the map is good only while that handle stays locked.
  PixMap pm{};
  pm.baseAddr = pixels;
  pm.rowBytes = static_cast<int16_t>(head.rowBytes | (kPixMapFlag & 0xFFFF));
  pm.bounds = bounds;
  pm.hRes = kDefaultResolution;
  pm.vRes = kDefaultResolution;
  pm.pixelType = head.pixelType;
  pm.pixelSize = head.pixelSize;
  pm.cmpCount = head.cmpCount;
  pm.cmpSize = head.cmpSize;
  pm.pmTable = table;
  return pm;
}

}  // namespace

Handle SaveWindowArea(const Rect* area) {
  GrafPtr port = qd.thePort;
  if (!port || !area) return nullptr;
  const bool pixMap = DrawsIntoPixMap(port);
  const PixMap* from = pixMap ? *port->portPixMap : nullptr;
  const int16_t depth = pixMap ? from->pixelSize : 1;
  // An empty or inverted area counts as zero wide or high. It still gives a valid handle, with no
  // pixels to copy, so null keeps meaning failure.
  const int32_t width = area->right > area->left ? area->right - area->left : 0;
  const int32_t height = area->bottom > area->top ? area->bottom - area->top : 0;
  const int32_t rowBytes = OffscreenRowBytes(depth, width);
  // The row bytes share a 16-bit word with the map marks, so a longer row would run into them.
  if (rowBytes > kRowBytesMask) return nullptr;
  const Size size = kHeaderBytes + Size{height} * rowBytes;

  // The flag is raised for this one allocation and then put back to the caller's value, whether or
  // not the block was given.
  const SInt16 wasOK = allocationFailureOK;
  allocationFailureOK = 1;
  Handle saved = MallocHandle(static_cast<SInt32>(size), 1);
  allocationFailureOK = wasOK;
  if (!saved) {
    memoryShortageFlag = 1;
    return nullptr;
  }
  // `pixels` and the maps below are bare pointers into the block, so it must not move until the
  // copy is done.
  HLock(saved);
  std::memset(*saved, 0, static_cast<size_t>(size));
  // Describes a plain bit map, with one component of 1 bit; a port drawing into a pixel map
  // overwrites the type and component fields below.
  SavedAreaHeader head{kSavedAreaTag, static_cast<int16_t>(pixMap), 0, depth, 1, depth, rowBytes,
                       static_cast<int16_t>(width), static_cast<int16_t>(height)};
  if (pixMap) {
    head.pixelType = from->pixelType;
    head.cmpCount = from->cmpCount;
    head.cmpSize = from->cmpSize;
  }
  std::memcpy(*saved, &head, sizeof head);
  Ptr pixels = *saved + kHeaderBytes;
  // Rebuilt from the corrected width and height. Source and destination use the same rectangle, so
  // the pixels are copied without scaling.
  const Rect bounds{area->top, area->left, static_cast<int16_t>(area->top + height),
                    static_cast<int16_t>(area->left + width)};
  if (pixMap) {
    const PixMap into = PixMapOver(head, pixels, bounds, from->pmTable);
    CopyPixelsUnchanged(&port->portBits, reinterpret_cast<const BitMap*>(&into), &bounds, &bounds, nullptr);
  } else {
    const BitMap into{pixels, static_cast<int16_t>(rowBytes), bounds};
    CopyPixelsUnchanged(&port->portBits, &into, &bounds, &bounds, nullptr);
  }
  HUnlock(saved);
  HNoPurge(saved);
  return saved;
}

// The saved header, not `area`, gives the size, so an `area` of another size only moves the
// pixels. When the block is not a whole saved area, or there is no area or port, nothing is drawn
// and the handle is not released, even with `dispose` nonzero.
void RestoreWindowAreaDispose(const Rect* area, RgnHandle rgn, Handle saved, short dispose) {
  GrafPtr port = qd.thePort;
  const SavedAreaHeader* found = HeaderOf(saved);
  if (!found || !area || !port) return;
  // Taken by value, so the fields no longer depend on where the block lies.
  const SavedAreaHeader head = *found;
  // Read before the lock, so that a kept block gets back the state the caller gave it.
  const SignedByte state = HGetState(saved);
  HLock(saved);
  Ptr pixels = *saved + kHeaderBytes;
  // Only as much as was saved, at the area's top-left.
  const Rect bounds{area->top, area->left, static_cast<int16_t>(area->top + head.height),
                    static_cast<int16_t>(area->left + head.width)};
  if (head.isPixMap) {
    CTabHandle own = nullptr;
    CTabHandle table = nullptr;
    // Indexed pixels need a table to have colours. The port's own is used at equal depth;
    // otherwise one is fetched for depths up to 8, and deeper pixels go without. Only the fetched
    // table is in `own` and disposed below, as the port's still belongs to the port.
    if (DrawsIntoPixMap(port) && (**port->portPixMap).pixelSize == head.pixelSize)
      table = (**port->portPixMap).pmTable;
    else if (head.pixelSize <= 8)
      table = own = GetCTable(head.pixelSize);
    const PixMap from = PixMapOver(head, pixels, bounds, table);
    CopyPixelsUnchanged(reinterpret_cast<const BitMap*>(&from), &port->portBits, &bounds, &bounds, rgn);
    if (own) DisposeCTable(own);
  } else {
    const BitMap from{pixels, static_cast<int16_t>(head.rowBytes), bounds};
    CopyPixelsUnchanged(&from, &port->portBits, &bounds, &bounds, rgn);
  }
  if (dispose)
    FreeHandle(saved);
  else
    HSetState(saved, state);
}

void RestoreWindowArea(const Rect* area, RgnHandle rgn, Handle saved) {
  RestoreWindowAreaDispose(area, rgn, saved, 1);
}

void FreeWindowArea(Handle saved) {
  if (saved) FreeHandle(saved);
}
