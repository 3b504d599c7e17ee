// Timed copies and erases, and the presentation times kept beside their
// stamps.
#include "stimuli/screen/drawing/TimedCopy.h"

#include <array>

#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"

namespace {

struct KeptStamp {
  const SInt32* slot = nullptr;
  SInt32 stamp = 0;
  UInt64 flush = 0;
};

// A ring: a trial shows few stimuli, and a stamp is read soon after it.
std::array<KeptStamp, 64> kept;
size_t nextKept = 0;

void Keep(const SInt32* slot, SInt32 stamp, UInt64 flush) {
  kept[nextKept] = KeptStamp{slot, stamp, flush};
  nextKept = (nextKept + 1) % kept.size();
}

UInt64 FlushRect(const Rect* rect) {
  GrafPtr port = qd.thePort;
  if (!port || !rect) return 0;
  RgnHandle rgn = NewRgn();
  if (!rgn) return 0;
  RectRgn(rgn, rect);
  const UInt64 flush = QDFlushPortBufferTimed(port, rgn);
  DisposeRgn(rgn);
  return flush;
}

// The run-time clock when the frame of `flush` was shown; `drawn` when it
// reached no screen or was not shown in time. A timer other than the
// built-in one is not kept on the counter: its reading now is moved by
// the counter's distance to the frame.
SInt32 PresentationStamp(UInt64 flush, SInt32 drawn) {
  const UInt64 shown = AwaitFlushPresentation(flush, kPresentationLimitMicros);
  if (!shown) return drawn;
  const UInt64 nowMicros = MicrosecondsNow();
  const UInt32 now = GetMillisecs();
  const UInt32 other = shown >= nowMicros ? now + static_cast<UInt32>((shown - nowMicros) / 1000)
                                          : now - static_cast<UInt32>((nowMicros - shown) / 1000);
  return static_cast<SInt32>(ClockAtMicroseconds(shown, other));
}

bool IsCurrentPortBits(const BitMap* bits) {
  GrafPtr port = qd.thePort;
  return port && bits && (bits == &port->portBits || bits->baseAddr == port->portBits.baseAddr);
}

}  // namespace

void SCopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
               RgnHandle maskRgn, SInt32* time) {
  const auto drawn = static_cast<SInt32>(GetMillisecs());
  CopyBits(srcBits, dstBits, srcRect, dstRect, mode, maskRgn);
  const UInt64 flush = IsCurrentPortBits(dstBits) ? FlushRect(dstRect) : 0;
  if (!time) return;
  *time = PresentationStamp(flush, drawn);
  Keep(time, *time, flush);
}

void SEraseRect(const Rect* rect, SInt32* actualTime) {
  const auto drawn = static_cast<SInt32>(GetMillisecs());
  EraseRect(rect);
  const UInt64 flush = FlushRect(rect);
  if (!actualTime) return;
  *actualTime = PresentationStamp(flush, drawn);
  Keep(actualTime, *actualTime, flush);
}

UInt64 StimPresentationMicros(const SInt32* time) {
  if (!time) return 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    const KeptStamp& k = kept[(nextKept + kept.size() - 1 - i) % kept.size()];
    if (k.slot == time) return k.stamp == *time ? FlushPresentationMicros(k.flush) : 0;
  }
  return 0;
}

namespace screen_test {
void ForgetTimedStamps() {
  kept.fill(KeptStamp{});
  nextKept = 0;
}
}  // namespace screen_test
