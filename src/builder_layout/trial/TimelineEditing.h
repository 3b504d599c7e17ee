// Clicks on the trial-type window's time-lines: selecting, dragging starts,
// ends and rows (with autoscroll past the edges), link mode and the link
// cutter, the duration pop-up on a bar, and the divider between the icon
// list and the time-lines.
#pragma once

#include "builder_layout/trial/TrialWindow.h"

// `mouse` is global, `time` the press's tick; 1 on a double click on a
// selected event.
short ClickOnTimeline(DialogPtr dial, Point mouse, SInt32 time);
// Drags the divider; the time-lines keep at least one pixel.
void ChangeIconAreaWidth(DialogPtr dial, Point mouse);
void EndLinkMode(WindowPtr wind);
int OKToLink(TrialWindow* temp, short which, short linkTo);
