// The time bar: progress dialogs 137 and 138, their drawing, the estimate
// of the time left, and the events that cancel them.
#include "foundations/messages/TimeBar.h"

#include <cstdio>
#include <cstring>

#include "foundations/environment/UserOptions.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/UpperHooks.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/screen/Screen.h"
#include "platform/system/Beep.h"
#include "platform/text/PascalStrings.h"
#include "platform/time/Clock.h"
#include "platform/time/DateTime.h"

namespace {

// The counter is reloaded with 3 and counted down, so three values pass untouched and the one that
// finds it at 0 does the work.
constexpr short kReplotEvery = 3;
constexpr SInt32 kWaitSeconds = 10;
constexpr UInt32 kInvertTicks = 60;
constexpr unsigned char kPeriodChar = '.';
constexpr size_t kEstimateChars = 5;

// The unsigned clock value is cast to signed, so a present-day time comes out negative. Use the
// result only for differences between two readings.
SInt32 NowSeconds() {
  UInt32 secs = 0;
  GetDateTime(&secs);
  return static_cast<SInt32>(secs);
}

// Answers null for a window without a record. The record's data is cast as it stands, so pass only
// windows that OpenTimeBar registered.
TimeBarRec* TimeBarOf(WindowPtr window) {
  WindowProcRec* rec = WindowProcs(window);
  return rec ? reinterpret_cast<TimeBarRec*>(rec->data) : nullptr;
}

void SetItemText(DialogPtr dialog, short item, const char* text) {
  Handle h = dialogHooks.GetDItemCtl(dialog, item);
  if (!h) return;
  Str255 p;
  CopyCStringToPascal(text, p);
  SetDialogItemText(h, p);
}

void FlushDialog(WindowPtr dialog) { QDFlushPortBuffer(GetWindowPort(dialog), nullptr); }

// 125 seconds reads " 2:05". SetTBValue keeps the value at or below the maximum, so `left` does
// not go negative.
void DrawEstimate(TimeBarRec* timeBar, SInt32 left) {
  char text[32];
  std::snprintf(text, sizeof text, "%2d:%02d", static_cast<int>(left / 60), static_cast<int>(left % 60));
  text[kEstimateChars] = 0;
  SetItemText(timeBar->dial, kTBItemEstimate, text);
}

// Works out the time left every fourth value and redraws it when it
// fell, or rose by more than a second.
void UpdateEstimate(TimeBarRec* timeBar, short value) {
  if (timeBar->replotCount > 0) {
    --timeBar->replotCount;
    return;
  }
  // Reloaded before the tests below, so a value that comes too early for an estimate still uses up
  // its turn.
  timeBar->replotCount = kReplotEvery;
  const SInt32 elapsed = NowSeconds() - timeBar->startTime;
  // The second test also keeps the division below from dividing by 0. With max 200, value 50 and
  // 20 seconds gone, the result is 200 * 20 / 50 - 20 = 60 seconds left.
  if (elapsed <= timeBar->waitSecs || value <= 0) return;
  // In 64 bits: a long operation's max times its seconds overflows 32.
  const auto left = static_cast<SInt32>(static_cast<int64_t>(timeBar->max) * elapsed / value - elapsed);
  // With 60 as the last estimate, 55 gives 5 and is drawn, 61 gives -1 and is dropped as jitter,
  // and 63 gives -3, turned into 3, and is drawn.
  SInt32 d = timeBar->lastEtl - left;
  if (d < -1)
    d = -d;
  else if (d == -1)
    d = 0;
  if (d > 0) DrawEstimate(timeBar, left);
  timeBar->lastEtl = left;
}

void TimeBarWindowUpdate(WindowPtr window) {
  if (TimeBarRec* timeBar = TimeBarOf(window)) TBUpdate(timeBar);
}

// The progress window's events: activation, the Cancel button and
// Command-period. Always answers 1.
short TimeBarWindowEvent(WindowPtr window, EventRecord* event) {
  // Serves as the window's registered event procedure and is also called directly by CheckTBEvents
  // for the modal form. Its only effects are the flags tbBack and tbCancel, which CheckTBEvents
  // and KillTimeBar read.
  TimeBarRec* timeBar = TimeBarOf(window);
  if (!timeBar || !event) return 1;
  switch (event->what) {
    case activateEvt:
      timeBar->tbBack = (event->modifiers & activeFlag) ? 0 : 1;
      break;
    case mouseDown: {
      Point local = event->where;
      {
        // GlobalToLocal converts for the current port, so the dialog's port must be current here.
        PortSwitch port(timeBar->dial);
        GlobalToLocal(&local);
      }
      // FindDialogItem counts from 0 and answers -1 for no item. Adding 1 gives the item number,
      // and a miss becomes 0, which matches nothing.
      if (FindDialogItem(timeBar->dial, local) + 1 == kTBItemCancel) timeBar->tbCancel = 1;
      break;
    }
    case keyDown:
    case autoKey:
      if ((event->modifiers & cmdKey) && (event->message & charCodeMask) == kPeriodChar) timeBar->tbCancel = 1;
      break;
    default:
      break;
  }
  return 1;
}

bool NeedsUpdate(WindowPtr window) {
  RgnHandle rgn = NewRgn();
  // Without a region the repaint is only put off: the window's update area stays set and a later
  // call finds it.
  if (!rgn) return false;
  GetWindowUpdateRgn(window, rgn);
  const bool needs = !EmptyRgn(rgn);
  DisposeRgn(rgn);
  return needs;
}

}  // namespace

// With `useGivenWind`, the caller must have set `dial`, `drawIt` and `EventProc` beforehand, since
// they are filled in only for a dialog opened here. The record must stay at its address until
// KillTimeBar, because the window's record points to it.
void OpenTimeBar(TimeBarRec* timeBar, short maxValue, const char* prompt, short useGivenWind) {
  if (!timeBar) return;
  const bool background = options.backgroundTimebar != 0;
  if (!background) dialogHooks.ActivateFrontWindow(0, 0, 0);
  timeBar->max = maxValue;
  std::snprintf(timeBar->string, sizeof timeBar->string, "%s", prompt ? prompt : "");
  if (!useGivenWind)
    timeBar->dial = dialogHooks.OpenADialog(background ? kTimeBarBackgroundDialog : kTimeBarModalDialog, 0);
  if (!timeBar->dial) return;

  Rect bar{};
  dialogHooks.GetDItemRect(timeBar->dial, kTBItemBar, &bar);
  // A left edge of 0 tells SetTBValue that the box has yet to be worked out.
  timeBar->box.left = 0;
  // Leaves one pixel at each end for the frame: a bar from 10 to 212 gives 200.
  timeBar->scale = bar.right - bar.left - 2;
  timeBar->waitSecs = kWaitSeconds;
  timeBar->tbBack = 0;
  timeBar->tbCancel = 0;
  timeBar->tbBGable = background ? 1 : 0;
  if (!background) SetUpWatchCursor();
  timeBar->startTime = NowSeconds();
  timeBar->tbGiven = useGivenWind ? 1 : 0;
  SetItemText(timeBar->dial, kTBItemPrompt, timeBar->string);

  PortSwitch port;
  if (!useGivenWind) {
    ShowWindow(timeBar->dial);
    timeBar->EventProc = nullptr;
    timeBar->drawIt = 1;
  }
  TBUpdate(timeBar);
  timeBar->lastEtl = 0;
  timeBar->replotCount = kReplotEvery;

  auto* rec = reinterpret_cast<WindowProcRec*>(Malloc(static_cast<SInt32>(sizeof(WindowProcRec))));
  if (rec) {
    std::memset(rec, 0, sizeof *rec);
    rec->verify = kVerifyProgress;
    rec->noPurgeSeg = 1;
    rec->UpdateProc = TimeBarWindowUpdate;
    rec->EventProc = TimeBarWindowEvent;
    rec->data = reinterpret_cast<intptr_t>(timeBar);
    RegisterWindow(timeBar->dial, rec);
  }
}

void SetTBValue(TimeBarRec* timeBar, short value) {
  if (!timeBar || !timeBar->drawIt || !timeBar->dial) return;
  PortSwitch port(timeBar->dial);
  // The box lies one pixel inside the frame on top, left and bottom. Its right edge here is
  // provisional and is replaced below for every value.
  if (timeBar->box.left == 0) {
    Rect bar{};
    dialogHooks.GetDItemRect(timeBar->dial, kTBItemBar, &bar);
    timeBar->box = Rect{static_cast<short>(bar.top + 1), static_cast<short>(bar.left + 1),
                        static_cast<short>(bar.bottom - 1), static_cast<short>(bar.left + 5)};
  }
  // Values beyond the ends would paint outside the frame (or divide by 0).
  if (value < 0) value = 0;
  if (value > timeBar->max) value = timeBar->max;
  // With a scale of 200 and a max of 50, value 10 fills 40 pixels. A max of 0 gives an empty bar.
  const SInt32 width = timeBar->max > 0 ? timeBar->scale * value / timeBar->max : 0;
  timeBar->box.right = static_cast<short>(timeBar->box.left + width);
  const short colored = dialogHooks.SetColorGrayForBox(&timeBar->box);
  PaintRect(&timeBar->box);
  dialogHooks.ResetColor(colored);

  UpdateEstimate(timeBar, value);
  DrawDialog(timeBar->dial);
  FlushDialog(timeBar->dial);
}

short CheckTBEvents(TimeBarRec* timeBar) {
  if (!timeBar) return 0;
  if (timeBar->EventProc) return timeBar->EventProc(timeBar);
  // The background form runs the main event loop, so other windows keep getting their events.
  if (timeBar->tbBGable) {
    eventLoopHooks.MainEvent(0, 0);
  } else if (timeBar->dial) {
    // The modal form asks only for mouse and key events, so it has to look for pending repaints
    // itself.
    if (NeedsUpdate(timeBar->dial)) {
      BeginUpdate(timeBar->dial);
      TBUpdate(timeBar);
      EndUpdate(timeBar->dial);
    }
    EventRecord event;
    if (GetNextEvent(mDownMask | keyDownMask | autoKeyMask, &event)) TimeBarWindowEvent(timeBar->dial, &event);
  }
  return timeBar->tbCancel ? 0 : 1;
}

// Clearing `dial` at the end makes a second call return at once.
void KillTimeBar(TimeBarRec* timeBar) {
  if (!timeBar || !timeBar->dial) return;
  WindowPtr dial = timeBar->dial;
  if (timeBar->tbBack) {
    // Wait for the user to bring the window forward, flashing it.
    SysBeep(1);
    UInt32 lastFlash = TickCount();
    bool inverted = false;
    // Only an activate event handled by TimeBarWindowEvent clears tbBack, so the window must stay
    // registered and the event loop must run during this wait.
    while (timeBar->tbBack) {
      eventLoopHooks.MainEvent(0, 0);
      if (!timeBar->tbBack) break;
      if (TickCount() - lastFlash >= kInvertTicks) {
        PortSwitch port(dial);
        InvertRect(&dial->portRect);
        FlushDialog(dial);
        inverted = !inverted;
        lastFlash = TickCount();
      }
      Delay(1, nullptr);
    }
    if (inverted) {
      PortSwitch port(dial);
      InvertRect(&dial->portRect);
    }
  }
  // The record is looked up before the window is deregistered, and freed only afterwards, so the
  // registry never holds a freed record.
  WindowProcRec* rec = WindowProcs(dial);
  DeregisterWindow(dial);
  if (rec) Free(rec);
  if (!timeBar->tbGiven) dialogHooks.CloseADialog(dial, timeBar->tbBGable ? kTimeBarBackgroundDialog : -1);
  timeBar->dial = nullptr;
  if (!timeBar->tbBGable) {
    EndWatchCursor();
    dialogHooks.ActivateFrontWindow(1, 0, 0);
  }
}

void TBUpdate(TimeBarRec* timeBar) {
  if (!timeBar || !timeBar->dial) return;
  PortSwitch port(timeBar->dial);
  DrawDialog(timeBar->dial);
  Rect bar{};
  dialogHooks.GetDItemRect(timeBar->dial, kTBItemBar, &bar);
  // FrameRect draws with the current pen; the normal one-pixel pen matches the margin left around
  // the filled part.
  PenNormal();
  FrameRect(&bar);
  FlushDialog(timeBar->dial);
}
