// The timed copy and erase that stamp every screen stimulus's onset and
// offset. The changed rectangle is flushed to the screen at once and the
// stamp is the presentation time of the frame carrying it, on the run-time
// clock, since a person sees the stimulus then, not when its pixels were
// drawn. Headless the simulated retrace is known ahead: the stamp is
// written at once and nothing waits, so stimuli drawn before it share its
// frame. With SDL the copy returns once its pixels are staged and flushed,
// leaving its slot pending (kStampPending) until `ResolveShownStamps`
// finds the frame shown, so the run loop is not held for a frame and
// stimuli drawn before the next frame share it there too. The run-time's
// durations, response times, monitors and data files all use the stamp,
// resolving first.
// A copy that reaches no screen, or whose frame is not shown within
// kPresentationLimitMicros, keeps the clock read before the copy. The
// limit is long: on a loaded machine a frame can take a hundred
// milliseconds and more to reach the display server, and the copy's own
// time would date such a stimulus that much before anyone could see it.
// A pending slot is written later from the main thread: its owner
// resolves (waiting) before it lets the slot go.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/PixMap.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"

constexpr UInt64 kPresentationLimitMicros = 1000000;
// What a slot holds while its frame is not known yet.
constexpr SInt32 kStampPending = -1;

// CopyBits, then `*time` = when it was shown, or kStampPending (see
// above). When `dstBits` are the current port's, the destination
// rectangle is flushed to the screen. Without `time` nothing is stamped.
void SCopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
               RgnHandle maskRgn, SInt32* time);
// Erases `rect` of the current port in its background colour, flushes it
// and stamps `*actualTime` as SCopyBits does.
void SEraseRect(const Rect* rect, SInt32* actualTime);

// Stamps `*time` as SCopyBits does for a change already made on the
// screen of `port` without a copy (a palette's colours): with the frame
// carrying what the screen shows now.
void SStampShown(CGrafPtr port, SInt32* time);

// Writes the stamp of every pending slot whose frame has been shown, and
// the copy's own time into those past the limit. With `wait` it waits for
// the frames of the others, each up to the limit, so none stays pending.
// A slot its owner wrote meanwhile keeps the owner's value. Whether any
// slot is still pending.
bool ResolveShownStamps(bool wait);

// When the frame carrying the copy or erase that stored its stamp in
// `time` was shown, in microseconds of the platform's clock (the stamp is
// its millisecond); 0 until it has been, for a copy that reached no
// screen, and for a slot whose stamp is no longer the one kept (the most
// recent stamps are kept).
UInt64 StimPresentationMicros(const SInt32* time);

namespace screen_test {
void ForgetTimedStamps();
}  // namespace screen_test
