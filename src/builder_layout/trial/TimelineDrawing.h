// Drawing the trial-type window's icon list and time-lines, and the outline
// regions of an event (and of the events that depend on it) that clicks
// test against and drags draw.
#pragma once

#include "builder_layout/trial/TrialWindow.h"
#include "platform/graphics/shapes/Region.h"

constexpr short kWholeTrialIcon = 144;
constexpr short kZoomInIcon = 142;
constexpr short kZoomOutIcon = 143;
constexpr short kTrialEndMark = 302;
constexpr short kSchedEndMark = 304;
constexpr short kSelfTerminateMark = 305;
constexpr short kVariousMark = 306;

extern short drawTimelineOnRedraw;

void DrawIconList(short drawIcon, short drawTimeline, WindowPtr dial, short redrawLevel, Rect* drawArea);
void DrawAllTimelines(short eraseOld, DialogPtr dial);
void UpdateOneTimeline(TrialWindow* temp, short which);
void ItemDrawIconList(WindowPtr dial, short which);
void DrawOneEventIcon(DialogPtr dial, short which, short textOnly);
short DrawTypeIcon(DialogPtr wind, const char* name, SInt32 type, Rect* box, short select, short textOnly,
                   short oldNameWidth, short right);
void DrawOneTimeline(DialogPtr dial, short which, const Rect* maskBox);
void DoJaggySequence(short left, short right, short top, short acrosslines);
void DrawTimelineStuff(DialogPtr dial, short which);
void DrawTrialTools(DialogPtr dial, short which);
void MinBox(Rect* dest, const Rect* src1, const Rect* src2);
void MakeIconDragRgn(RgnHandle rgn, RgnHandle line, RgnHandle cur, RgnHandle icons, RgnHandle depends,
                     RgnHandle pointer, TrialWindow* temp, short i, short autoClip, short getDepends, short precise);
