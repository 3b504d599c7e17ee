// Remembered places of editor windows ('epos', one per position number,
// in the home resource file) and the clipping helpers of the editor's own
// drawing.
//
// 'epos' (8 bytes): the window's user-state frame in global coordinates,
// top, left, bottom, right, signed 16 bits each, big-endian; empty name.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"
#include "platform/windows/Window.h"

constexpr ResType kEditorPosType = 'epos';

// 1 and the stored frame of `posRecID` in `frame` when one is stored and
// lies on the screen (top below 9, right beyond 1); else 0.
short GetEditorWindowPos(short posRecID, Rect* frame);
// With `options.rememWindows` on, stores the window's frame under `posRecID`.
void PutEditorWindowPos(WindowPtr wind, short posRecID);

// Clips the current port to `box`; the clip that was, for RestoreClip.
RgnHandle SetRectClip(const Rect* box);
void RestoreClip(RgnHandle rgn);
