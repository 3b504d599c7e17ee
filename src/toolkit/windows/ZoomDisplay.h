// Zoom display: a window grows out of, or shrinks back into, the place
// where another window shows its script entry, as a trail of grey frames.
// Windows that show entries register as zoom clients with a procedure
// that tells where an entry is drawn; callers remove their client before
// the window closes.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

struct EntryRef;
struct ZYMListStruct;

// Whether client window `wind` shows `ref` under the caller's `tag`; when
// it does, the entry's rectangle (local to `wind`) goes into `box` and the
// answer is nonzero.
using ZoomClientProc = short (*)(WindowPtr wind, Rect* box, EntryRef* ref, SInt32 tag);

struct ZoomRecord {
  WindowPtr wind;
  ZoomClientProc Proc;
};

// The clients, made at the first installation; null before.
extern ZYMListStruct* zooms;

// `showOrHide` codes of ZoomDisplay.
enum : short { ZOOM_AND_SHOW = 1, HIDE_AND_ZOOM = 2 };

// Appends a client; a window may be installed more than once.
void InstallZoomClient(WindowPtr wind, ZoomClientProc proc);
// Removes the first record of `wind`; a window without one is reported.
void RemoveZoomClient(WindowPtr wind);
// Animates between the box of `ref` in the frontmost client that shows it
// and `wind`'s content: growing and then showing the window with
// ZOOM_AND_SHOW, hiding it and then shrinking with HIDE_AND_ZOOM, only
// shrinking with any other code. Without a box the trail runs to or from
// the empty rectangle at the screen's top-left corner.
void ZoomDisplay(short showOrHide, WindowPtr wind, EntryRef* ref, SInt32 tag);
// The trail of grey XOR frames from `from` to `to` (global), one step a
// tick for eleven ticks, drawn above every window; nothing is left behind.
void ZoomRect(const Rect* to, const Rect* from);

namespace toolkit_test {
// Called at every one-tick wait of ZoomRect with the wait's number (1 to
// 11), before that step draws; null removes it.
void SetZoomWaitProc(void (*proc)(short wait));
}  // namespace toolkit_test
