// One-bit icon plotting.
#include "platform/graphics/icons/Icons.h"

#include <cstring>
#include <vector>

#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/MaskPaint.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/icons/IconPlotting.h"
#include "platform/memory/Memory.h"

namespace {

// Plots `side` x `side` image and mask rows (side / 8 bytes a row) that
// live in a locked block.
void PlotList(const Rect* r, Ptr rows, int16_t side, IconTransformType transform) {
  const int16_t rowBytes = int16_t(side / 8);
  BitMap image{rows, rowBytes, Rect{0, 0, side, side}};
  // The mask follows the image directly: at offset 4 * 32 = 128 for side 32, and at 2 * 16 = 32
  // for side 16.
  BitMap mask{rows + rowBytes * side, rowBytes, Rect{0, 0, side, side}};
  if (transform & kTransformSelected) {
    // Inverted: the shape black, the image's black bits white.
    std::vector<uint8_t> inverted(size_t(rowBytes) * side);
    // For image bits 1100 under mask 1110 this gives 0010: the black image pixels turn white, the
    // rest of the shape turns black, and pixels outside the mask stay 0.
    for (size_t i = 0; i < inverted.size(); ++i)
      inverted[i] = uint8_t(~image.baseAddr[i] & mask.baseAddr[i]);
    BitMap inv{reinterpret_cast<Ptr>(inverted.data()), rowBytes, image.bounds};
    PlotMaskedBits(&inv, &mask, r, srcCopy);
  } else {
    PlotMaskedBits(&image, &mask, r, srcCopy);
  }
  // The low byte is compared alone because the selected flag lies above it, so 0x4001 both inverts
  // the icon and greys it.
  if ((transform & 0xFF) == kTransformDisabled) DimIconShape(&mask, r);
}

}  // namespace

void PlotIcon(const Rect* theRect, Handle theIcon) {
  if (!theRect || !theIcon || !*theIcon || GetHandleSize(theIcon) < 128 || !qd.thePort) return;
  // image points straight into the block, so the block must not move during the copy. The saved
  // state is restored rather than simply unlocked, which keeps a handle the caller had locked in
  // that state.
  const SignedByte state = HGetState(theIcon);
  HLock(theIcon);
  BitMap image{*theIcon, 4, Rect{0, 0, 32, 32}};
  CopyBits(&image, GetPortBitMapForCopyBits(qd.thePort), &image.bounds, theRect, srcCopy, nullptr);
  HSetState(theIcon, state);
}

OSErr PlotIconHandle(const Rect* theRect, IconAlignmentType, IconTransformType transform,
                     Handle theIcon) {
  if (!theRect || !theIcon || !*theIcon || !qd.thePort) return paramErr;
  const Size size = GetHandleSize(theIcon);
  if (size == 128 && transform == kTransformNone) {
    PlotIcon(theRect, theIcon);
    return noErr;
  }
  // A 128-byte block also gets 0 here, so its own branch has to come before the test that rejects
  // side 0.
  const int16_t side = size == 256 ? 32 : size == 64 ? 16 : 0;
  if (size == 128) {
    // An 'ICON' has no mask of its own: its whole square is the shape.
    std::vector<char> rows(256);
    // The rows are copied into a local buffer laid out like an icon list, image then mask, so
    // PlotList can treat both kinds alike and the handle needs no lock.
    std::memcpy(rows.data(), *theIcon, 128);
    std::memset(rows.data() + 128, 0xFF, 128);
    PlotList(theRect, rows.data(), 32, transform);
    return noErr;
  }
  if (!side) return paramErr;
  const SignedByte state = HGetState(theIcon);
  HLock(theIcon);
  PlotList(theRect, *theIcon, side, transform);
  HSetState(theIcon, state);
  return noErr;
}
