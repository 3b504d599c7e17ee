// Clicks on the trial-type window's time-lines: selecting, dragging starts,
// ends and rows, link mode and the link cutter, and the divider between
// the icon list and the time-lines.
//
// Minimal form until the event-editing work: a click selects the event
// whose bar, icon or row band is under it and a second click within the
// double-click time opens it; drags, links and the divider do nothing yet.
#pragma once

#include "builder_layout/trial/TrialWindow.h"

short ClickOnTimeline(DialogPtr dial, Point mouse, SInt32 time);
void ChangeIconAreaWidth(DialogPtr dial, Point mouse);
void EndLinkMode(WindowPtr wind);
int OKToLink(TrialWindow* temp, short which, short linkTo);
