// The timed copy and erase that stamp every screen stimulus's onset and
// offset: the clock is read immediately before the pixels change, and the
// stamp is what the run-time's durations and data files use. The changed
// rectangle is flushed to the screen at once; the time its frame was shown
// is kept beside the stamp, to be read once the display has shown it.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/shapes/Region.h"

// `*time` = GetMillisecs(), then CopyBits. When `dstBits` are the current
// port's, the destination rectangle is flushed to the screen.
void SCopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
               RgnHandle maskRgn, SInt32* time);
// `*actualTime` = GetMillisecs(), then erases `rect` of the current port in
// its background colour and flushes it.
void SEraseRect(const Rect* rect, SInt32* actualTime);

// When the frame carrying the copy or erase that stored its stamp in
// `time` was shown, in microseconds of the platform's clock; 0 until it has
// been, for a copy that reached no screen, and for a slot whose stamp is
// no longer the one kept (the most recent stamps are kept).
UInt64 StimPresentationMicros(const SInt32* time);

namespace screen_test {
void ForgetTimedStamps();
}  // namespace screen_test
