// Masked, clipped icon copies into the current port.
#include "platform/graphics/icons/IconPlotting.h"

#include <vector>

#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Pattern.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/shapes/Region.h"

// A bit map and a pixel map both get an answer here because ResolveBits works out which of the two
// portBits describes; a null port counts as one bit deep.
int16_t PortPixelDepth(const GrafPort* port) {
  if (!port) return 1;
  return ResolveBits(&port->portBits).depth;
}

void PlotMaskedBits(const BitMap* source, const BitMap* mask, const Rect* dst, int16_t mode) {
  GrafPort* port = qd.thePort;
  if (!port || !source || !dst) return;
  RGBColor fore, back;
  GetForeColor(&fore);
  GetBackColor(&back);
  const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
  // CopyBits tints its result with the port's colours, so they are swapped for the copy. The saved
  // pair goes back at the end even when NewRgn fails and nothing is drawn.
  RGBForeColor(&black);
  RGBBackColor(&white);

  RgnHandle clip = NewRgn();
  if (clip) {
    // The copy takes a single region, so both of the port's limits are folded into a temporary
    // one.
    SectRgn(port->clipRgn, port->visRgn, clip);
    const BitMap* bits = GetPortBitMapForCopyBits(port);
    if (mask)
      CopyDeepMask(source, mask, bits, &source->bounds, &mask->bounds, dst, mode, clip);
    else
      CopyBits(source, bits, &source->bounds, dst, mode, clip);
    DisposeRgn(clip);
  }
  RGBForeColor(&fore);
  RGBBackColor(&back);
}

void DimIconShape(const BitMap* mask, const Rect* dst) {
  GrafPort* port = qd.thePort;
  if (!port || !mask || !mask->baseAddr || !dst) return;
  const int32_t rowBytes = RowBytesOf(mask->rowBytes);
  const int16_t height = int16_t(mask->bounds.bottom - mask->bounds.top);
  std::vector<uint8_t> screen(size_t(rowBytes) * size_t(height > 0 ? height : 0));
  // A byte covers eight pixels and the pattern repeats every eight, so one pattern byte serves a
  // whole row: row 9 uses pat[1]. The AND keeps the pattern inside the shape.
  for (int16_t y = 0; y < height; ++y)
    for (int32_t b = 0; b < rowBytes; ++b)
      screen[size_t(y) * size_t(rowBytes) + size_t(b)] =
          uint8_t(mask->baseAddr[y * rowBytes + b] & patterns::kGray.pat[y & 7]);
  BitMap grey{reinterpret_cast<Ptr>(screen.data()), int16_t(rowBytes), mask->bounds};
  // srcBic paints the background colour where the source is black.
  CopyBits(&grey, GetPortBitMapForCopyBits(port), &grey.bounds, dst, srcBic, nullptr);
}
