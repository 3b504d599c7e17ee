// The timed copy and erase that stamp every screen stimulus's onset and
// offset. The changed rectangle is flushed to the screen at once and the
// stamp is the presentation time of the frame carrying it, on the run-time
// clock, since a person sees the stimulus then, not when its pixels were
// drawn. With SDL the call returns once the presenter has shown that frame;
// headless the simulated retrace is known ahead and nothing waits, so
// stimuli drawn before it share its frame. The run-time's
// durations, response times, monitors and data files all use the stamp.
// A copy that reaches no screen, or whose frame is not shown within
// kPresentationLimitMicros, keeps the clock read before the copy. The
// limit is long: on a loaded machine a frame can take a hundred
// milliseconds and more to reach the display server, and the copy's own
// time would date such a stimulus that much before anyone could see it.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/shapes/Region.h"

constexpr UInt64 kPresentationLimitMicros = 1000000;

// CopyBits, then `*time` = when it was shown (see above). When `dstBits`
// are the current port's, the destination rectangle is flushed to the
// screen. Without `time` nothing waits.
void SCopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
               RgnHandle maskRgn, SInt32* time);
// Erases `rect` of the current port in its background colour, flushes it
// and stamps `*actualTime` as SCopyBits does.
void SEraseRect(const Rect* rect, SInt32* actualTime);

// When the frame carrying the copy or erase that stored its stamp in
// `time` was shown, in microseconds of the platform's clock (the stamp is
// its millisecond); 0 until it has been, for a copy that reached no
// screen, and for a slot whose stamp is no longer the one kept (the most
// recent stamps are kept).
UInt64 StimPresentationMicros(const SInt32* time);

namespace screen_test {
void ForgetTimedStamps();
}  // namespace screen_test
