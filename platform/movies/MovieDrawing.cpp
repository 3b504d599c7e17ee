// Drawing a movie's frame: scaled by libswscale into a 32-bit staging
// world of the box's size, copied into the port with the port's clipping,
// and flushed to the screen.
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/movies/MovieInternal.h"
#include "platform/screen/Screen.h"

OSErr DrawMovieFrame(MovieRecord* m) {
  if (!m->port || !m->video->HasFrame()) return noErr;
  const int width = m->box.right - m->box.left, height = m->box.bottom - m->box.top;
  if (width <= 0 || height <= 0) return noErr;
  const Rect frame{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  if (!m->staging || !EqualRect(&frame, &m->stagingRect)) {
    DisposeMovieStaging(m);
    if (QDErr err = NewGWorld(&m->staging, 32, &frame, nullptr, nullptr, 0); err != noErr) return err;
    m->stagingRect = frame;
  }
  PixMapHandle pm = GetGWorldPixMap(m->staging);
  LockPixels(pm);
  const OSErr err = m->video->Render(reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm)),
                                     GetPixRowBytes(pm), width, height);
  if (err == noErr) {
    GWorldSwitch into(m->port, m->device);
    // CopyBits tints by the port's colours; the frame goes over as it is.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    CopyBits(GetPortBitMapForCopyBits(m->staging), GetPortBitMapForCopyBits(m->port), &frame, &m->box,
             srcCopy, nullptr);
    RGBForeColor(&fore);
    RGBBackColor(&back);
  }
  UnlockPixels(pm);
  if (err != noErr) return err;
  if (RgnHandle rgn = NewRgn()) {
    RectRgn(rgn, &m->box);
    QDFlushPortBuffer(m->port, rgn);
    DisposeRgn(rgn);
  }
  return noErr;
}

void DisposeMovieStaging(MovieRecord* m) {
  if (m->staging) DisposeGWorld(m->staging);
  m->staging = nullptr;
  m->stagingRect = Rect{};
}
