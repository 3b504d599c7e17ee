// Timed copies and erases, the presentation times kept beside their
// stamps, and the slots still waiting for their frame.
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
  SInt32* slot = nullptr;
  SInt32 stamp = 0;  // while pending: the clock at the copy
  UInt64 flush = 0;
  UInt64 drawnMicros = 0;
  bool pending = false;
};

// A ring: a trial shows few stimuli, and a stamp is read soon after it.
std::array<KeptStamp, 64> kept;
size_t nextKept = 0;

// The run-time clock at `shown`. A timer other than the built-in one is
// not kept on the counter: its reading now is moved by the counter's
// distance to the frame.
SInt32 StampAt(UInt64 shown) {
  const UInt64 nowMicros = MicrosecondsNow();
  const UInt32 now = GetMillisecs();
  const UInt32 other = shown >= nowMicros ? now + static_cast<UInt32>((shown - nowMicros) / 1000)
                                          : now - static_cast<UInt32>((nowMicros - shown) / 1000);
  return static_cast<SInt32>(ClockAtMicroseconds(shown, other));
}

// Writes the stamp of a pending entry: its frame's when `shown`, else the
// copy's own time.
void Settle(KeptStamp& k, UInt64 shown) {
  k.stamp = shown ? StampAt(shown) : k.stamp;
  k.pending = false;
  if (*k.slot == kStampPending) *k.slot = k.stamp;
}

// Settles a pending entry if its frame is known; with `wait`, waits for
// it up to the rest of the limit. Whether it is still pending.
bool TrySettle(KeptStamp& k, bool wait) {
  if (const UInt64 shown = AwaitFlushPresentation(k.flush, 0)) {
    Settle(k, shown);
    return false;
  }
  const UInt64 waited = MicrosecondsNow() - k.drawnMicros;
  if (waited >= kPresentationLimitMicros) {
    Settle(k, 0);
    return false;
  }
  if (!wait) return true;
  Settle(k, AwaitFlushPresentation(k.flush, kPresentationLimitMicros - waited));
  return false;
}

// A newer copy into a slot replaces what older ones would write there; a
// pending entry is never dropped unwritten, so the ring settles the one it
// reuses first.
void Keep(const KeptStamp& entry) {
  for (KeptStamp& k : kept)
    if (k.slot == entry.slot) k = KeptStamp{};
  KeptStamp& next = kept[nextKept];
  if (next.pending) TrySettle(next, true);
  next = entry;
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

// Stamps `slot` with the frame of `flush` when it is known now (headless
// always, ahead of the clock), with `drawn` when the copy reached no
// screen, else leaves it pending.
void Stamp(SInt32* slot, UInt64 flush, SInt32 drawn, UInt64 drawnMicros) {
  KeptStamp entry{slot, drawn, flush, drawnMicros, false};
  if (flush) {
    if (const UInt64 shown = AwaitFlushPresentation(flush, 0))
      entry.stamp = StampAt(shown);
    else
      entry.pending = true;
  }
  *slot = entry.pending ? kStampPending : entry.stamp;
  Keep(entry);
}

bool IsCurrentPortBits(const BitMap* bits) {
  GrafPtr port = qd.thePort;
  return port && bits && (bits == &port->portBits || bits->baseAddr == port->portBits.baseAddr);
}

}  // namespace

void SCopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
               RgnHandle maskRgn, SInt32* time) {
  const UInt64 drawnMicros = MicrosecondsNow();
  const auto drawn = static_cast<SInt32>(GetMillisecs());
  CopyBits(srcBits, dstBits, srcRect, dstRect, mode, maskRgn);
  const UInt64 flush = IsCurrentPortBits(dstBits) ? FlushRect(dstRect) : 0;
  if (time) Stamp(time, flush, drawn, drawnMicros);
}

void SEraseRect(const Rect* rect, SInt32* actualTime) {
  const UInt64 drawnMicros = MicrosecondsNow();
  const auto drawn = static_cast<SInt32>(GetMillisecs());
  EraseRect(rect);
  const UInt64 flush = FlushRect(rect);
  if (actualTime) Stamp(actualTime, flush, drawn, drawnMicros);
}

void SStampShown(CGrafPtr port, SInt32* time) {
  if (!time) return;
  const UInt64 drawnMicros = MicrosecondsNow();
  const auto drawn = static_cast<SInt32>(GetMillisecs());
  UInt64 flush = 0;
  // One pixel's flush is enough: its frame carries every change before it.
  if (port) {
    if (RgnHandle rgn = NewRgn()) {
      const Rect pixel{port->portRect.top, port->portRect.left, static_cast<int16_t>(port->portRect.top + 1),
                       static_cast<int16_t>(port->portRect.left + 1)};
      RectRgn(rgn, &pixel);
      flush = QDFlushPortBufferTimed(port, rgn);
      DisposeRgn(rgn);
    }
  }
  Stamp(time, flush, drawn, drawnMicros);
}

bool ResolveShownStamps(bool wait) {
  bool pending = false;
  // Oldest first: an earlier frame is shown no later than a later one.
  for (size_t i = 0; i < kept.size(); ++i) {
    KeptStamp& k = kept[(nextKept + i) % kept.size()];
    if (k.pending && TrySettle(k, wait)) pending = true;
  }
  return pending;
}

UInt64 StimPresentationMicros(const SInt32* time) {
  if (!time) return 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    const KeptStamp& k = kept[(nextKept + kept.size() - 1 - i) % kept.size()];
    if (k.slot == time) return !k.pending && k.stamp == *time ? FlushPresentationMicros(k.flush) : 0;
  }
  return 0;
}

namespace screen_test {
void ForgetTimedStamps() {
  kept.fill(KeptStamp{});
  nextKept = 0;
}
}  // namespace screen_test
