// The timing model of the trial-type window: the event table read from the
// script, each event's start following onset links (loops cut), its length,
// the view's milliseconds-to-pixels mapping, zoom, shift and scroll, the
// view's labels, and the rounding of dragged times to the time step.
#pragma once

#include "builder_layout/trial/TrialWindow.h"

// Views longer than this are reset to 0 .. this.
constexpr SInt32 kMaxViewTime = 1000000;
constexpr SInt32 kMinViewTime = 5;

void ResetTrialInfo(DialogPtr dial);
void CompactTempEventInfo(TrialWindow* temp);
SInt32 GetEvtStart(TrialWindow* temp, short which);
SInt32 GetEvtDur(TrialWindow* temp, short which, SInt32 start);
// The bar (`onbox`) and type-icon box (`bellyBox`, may be null) of event
// `which` in the time-line area `inbox`; every pixel clamped to 16 bits.
void GetTimelineBox(TrialWindow* temp, short which, const Rect* inbox, Rect* onbox, Rect* bellyBox, short nonDraw);
void ZoomTimeline(DialogPtr dial, short zoomIn);
void TimelineShift(DialogPtr dial, short left, short page);
void HScrollToTimeline(WindowPtr wind);
void ResetHScroll(TrialWindow* temp);
short ShowExactTimes(TrialWindow* temp);
void DrawStartAndEndTimes(DialogPtr dial, short which);
// A dragged time made non-negative and rounded to `options.tempTimeStep`;
// half a step rounds down.
SInt32 SnapToTimeStep(SInt32 t);
// The view's pixels per millisecond.
double TimelineScale(const TrialWindow* temp);
// A pixel figure saturated to what a coordinate holds.
short ClampPixel(double v);
