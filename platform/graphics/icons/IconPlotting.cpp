// Masked, clipped icon copies into the current port.
#include "platform/graphics/icons/IconPlotting.h"

#include "platform/graphics/CopyBits.h"
#include "platform/graphics/PixelAccess.h"
#include "platform/graphics/Region.h"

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
  RGBForeColor(&black);
  RGBBackColor(&white);

  RgnHandle clip = NewRgn();
  if (clip) {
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
