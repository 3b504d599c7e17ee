// The remembered current cursor and the animated watch cursor.
//
// Cursor changes go through MentovaSetCursor, MentovaSetCCursor and
// MentovaInitCursor so that the cursor can be put back after a message or
// system dialog paused it. The watch is a nesting count: each
// SetUpWatchCursor is matched by an EndWatchCursor, or by the cancel
// procedure it pushed when the cancel stack unwinds.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/icons/Cursor.h"

// First of the eight watch frames ('CURS' 256 to 263).
constexpr short kWatchFrameFirstID = 256;
constexpr short kWatchFrameCount = 8;
// Ticks between two frames.
constexpr UInt32 kWatchFrameTicks = 30;

void MentovaSetCursor(const Cursor* curs);
// Null means the arrow.
void MentovaSetCCursor(CCrsrHandle curs);
void MentovaInitCursor();

void SetUpWatchCursor();
void EndWatchCursor();
void DoWatchCursor();
short WatchCursorNesting();

// Saves the nesting and the remembered cursor, stops the watch without
// popping its cancel procedures and shows the arrow. Null when memory is
// short.
Handle PauseWatchCursor();
// Puts back what PauseWatchCursor saved and releases the handle.
void RestartWatchCursor(Handle saveWatch);
