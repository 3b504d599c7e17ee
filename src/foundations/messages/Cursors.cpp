// Cursor state: the remembered cursor, the watch nesting and its frames.
#include "foundations/messages/Cursors.h"

#include <cstring>

#include "foundations/messages/ErrorRecovery.h"
#include "platform/events/Events.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/time/Clock.h"
#include "platform/windows/SystemCursors.h"

namespace {

constexpr UInt8 kControlKeyCode = 59;

Cursor rememberedCursor = ArrowCursor();
CCrsrHandle rememberedColor = nullptr;
short rememberedIsColor = 0;

short watchOn = 0;
Cursor watchFrames[kWatchFrameCount];
bool framesLoaded = false;
short currentFrame = 0;
UInt32 lastFrameTick = 0;

// What PauseWatchCursor keeps: the nesting, the colour flag, then the
// colour cursor handle or the black-and-white record.
struct SavedWatch {
  short watchOn = 0;
  short isColor = 0;
  CCrsrHandle color = nullptr;
  Cursor cursor;
};

// Frames come from the application's cursors; a missing one is the
// system's watch, so the animation never shows garbage.
void LoadWatchFrames() {
  if (framesLoaded) return;
  const Cursor* fallback = SystemCursor(watchCursor);
  for (short i = 0; i < kWatchFrameCount; ++i) {
    watchFrames[i] = fallback ? *fallback : ArrowCursor();
    Handle h = GetResource('CURS', static_cast<short>(kWatchFrameFirstID + i));
    if (h && *h) {
      Cursor c;
      if (CursorFromBytes(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(GetHandleSize(h)), &c))
        watchFrames[i] = c;
    }
    // The frame is copied; its resource need not stay loaded.
    if (h) ReleaseResource(h);
  }
  framesLoaded = true;
}

void StartFirstNesting() {
  lastFrameTick = TickCount();
  ShowCursor();
  LoadWatchFrames();
}

void EndWatchNesting(LogicalAddress) {
  if (watchOn > 0) --watchOn;
}

void ShowRemembered() {
  if (rememberedIsColor && rememberedColor)
    SetCCursor(rememberedColor);
  else if (rememberedIsColor)
    InitCursor();
  else
    SetCursor(&rememberedCursor);
}

}  // namespace

void MentovaSetCursor(const Cursor* curs) {
  if (!curs) return;
  rememberedCursor = *curs;
  rememberedIsColor = 0;
  rememberedColor = nullptr;
  SetCursor(curs);
}

void MentovaSetCCursor(CCrsrHandle curs) {
  rememberedIsColor = 1;
  rememberedColor = curs;
  if (curs)
    SetCCursor(curs);
  else
    InitCursor();
}

void MentovaInitCursor() {
  rememberedCursor = ArrowCursor();
  rememberedIsColor = 0;
  rememberedColor = nullptr;
  InitCursor();
}

void SetUpWatchCursor() {
  if (watchOn == 0) StartFirstNesting();
  ++watchOn;
  PushCancelProc(EndWatchNesting, nullptr);
}

void EndWatchCursor() {
  if (watchOn <= 0) return;
  --watchOn;
  PopCancelProc();
}

void DoWatchCursor() {
  const UInt32 now = TickCount();
  if (now - lastFrameTick < kWatchFrameTicks) return;
  LoadWatchFrames();
  SetCursor(&watchFrames[currentFrame]);
  KeyMap keys;
  GetKeys(keys);
  const short step = IsKeyDownInMap(keys, kControlKeyCode) ? kWatchFrameCount - 1 : 1;
  currentFrame = static_cast<short>((currentFrame + step) % kWatchFrameCount);
  lastFrameTick = now;
}

short WatchCursorNesting() { return watchOn; }

Handle PauseWatchCursor() {
  Handle h = NewHandle(static_cast<Size>(sizeof(SavedWatch)));
  if (!h) {
    // Nothing could restore a cleared nesting, and its cancel procedures
    // would then be left for others' pops: keep it.
    MentovaInitCursor();
    return nullptr;
  }
  SavedWatch saved;
  saved.watchOn = watchOn;
  saved.isColor = rememberedIsColor;
  if (rememberedIsColor)
    saved.color = rememberedColor;
  else
    saved.cursor = rememberedCursor;
  std::memcpy(*h, &saved, sizeof saved);
  MentovaInitCursor();
  // The cancel procedures stay: the nesting comes back on restart.
  watchOn = 0;
  return h;
}

void RestartWatchCursor(Handle saveWatch) {
  if (!saveWatch) return;
  SavedWatch saved;
  std::memcpy(&saved, *saveWatch, sizeof saved);
  if (saved.watchOn != 0) {
    StartFirstNesting();
    watchOn = saved.watchOn;
  }
  rememberedIsColor = saved.isColor;
  if (saved.isColor) {
    rememberedColor = saved.color;
  } else {
    rememberedColor = nullptr;
    rememberedCursor = saved.cursor;
  }
  if (watchOn == 0) ShowRemembered();
  DisposeHandle(saveWatch);
}
