// The progress dialog (time bar): a bar that fills from left to right, the
// estimated time left, and a Cancel button. Callers open it, set values
// between steps, ask CheckTBEvents whether to go on, and kill it; they
// push KillTimeBar as a cancel procedure right after opening.
//
// Two forms: the background form (dialog 137) lets other windows go on
// working; the modal form (dialog 138) keeps every click and key to itself
// and shows the watch cursor.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"

constexpr short kTimeBarBackgroundDialog = 137;
constexpr short kTimeBarModalDialog = 138;
// Items of both dialogs.
enum : short { kTBItemCancel = 1, kTBItemBar = 2, kTBItemPrompt = 3, kTBItemEstimate = 4 };

struct TimeBarRec;
using TimeBarEventProc = short (*)(TimeBarRec* timeBar);

// Owned by the caller; starts zeroed.
struct TimeBarRec {
  WindowPtr dial;     // the progress dialog, or the caller's window
  Rect box;           // the filled part; left 0 until the first value
  short max;          // the value of a finished operation
  short drawIt;       // nonzero: the bar is drawn
  SInt32 scale;       // the bar's width in pixels
  SInt32 startTime;   // seconds, when opened
  SInt32 waitSecs;    // seconds before an estimate shows
  char string[70];    // the prompt
  TimeBarEventProc EventProc;  // replaces CheckTBEvents' own handling
  intptr_t data;      // the caller's; pointer-sized
  short replotCount;  // values left before the estimate is worked out again
  SInt32 lastEtl;     // seconds left, as last worked out
  unsigned short tbCancel : 1;  // the user cancelled
  unsigned short tbBack : 1;    // the window is behind another
  unsigned short tbBGable : 1;  // the background form
  unsigned short extra1 : 1;
  unsigned short extra2 : 1;
  unsigned short tbGiven : 1;   // the caller's window: not closed here
};

void OpenTimeBar(TimeBarRec* timeBar, short maxValue, const char* prompt, short useGivenWind);
void SetTBValue(TimeBarRec* timeBar, short value);
// 0 once the user has cancelled, else 1.
short CheckTBEvents(TimeBarRec* timeBar);
void KillTimeBar(TimeBarRec* timeBar);
// Redraws the dialog, the bar's frame and the prompt (not the filled bar).
void TBUpdate(TimeBarRec* timeBar);
