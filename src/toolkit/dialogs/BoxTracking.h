// Following a click inside a box (icon buttons, clickable areas drawn by
// the program): the box shows pressed while the mouse is inside it, and a
// quick click still shows for a moment.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

// The shortest a tracked click shows, in ticks.
constexpr UInt32 kTrackedClickTicks = 4;

// Called with `on` 1 when the mouse enters the box and 0 when it leaves.
using TrackBoxActionProc = void (*)(const Rect* box, intptr_t data, short on);

// Tracks the mouse while the button is down, calling `action` at every
// change between inside and outside; 1 when released inside `box` (after
// a last call with 0), else 0.
short TrackActionBox(const Rect* box, TrackBoxActionProc action, intptr_t data);
// The same with an action that inverts the box.
short TrackInvertingBox(const Rect* box);
// Draws the 16 x 16 member of icon family `icon` (an extended ID) into
// `box`, selected while `on`, off screen so it does not flicker; the usual
// action of icon buttons.
void DrawTrackedIcon(const Rect* box, intptr_t icon, short on);
