// The cursor: the one-bit cursor record, the current cursor and its hide
// level. The back end reads the state to show it; tests read it directly.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"

using Bits16 = int16_t[16];

// 16 rows of image, 16 rows of mask and the hot spot: 68 bytes. The rows
// keep the stored byte order (two bytes a row, leftmost pixel in the most
// significant bit of the first), so image bytes copy in unchanged; the hot
// spot is in host order.
struct Cursor {
  Bits16 data;
  Bits16 mask;
  Point hotSpot;
};
static_assert(sizeof(Cursor) == 68, "a cursor record is stored byte for byte");
using CursPtr = Cursor*;
using CursHandle = Cursor**;

struct CCrsr;
using CCrsrPtr = CCrsr*;
using CCrsrHandle = CCrsr**;

// The standard arrow, hot spot at its tip.
const Cursor& ArrowCursor();

// Shows the arrow, visible and not obscured.
void InitCursor();
// Makes a copy of `crsr` the current cursor; null changes nothing.
void SetCursor(const Cursor* crsr);
// Makes the colour cursor current (its one-bit image stands for it where
// colour cannot be shown); null changes nothing. The handle must stay
// valid while it is current.
void SetCCursor(CCrsrHandle cCrsr);
// Hide and show nest: the cursor shows while the level is 0; showing more
// often than hiding keeps it at 0.
void HideCursor();
void ShowCursor();
// Hides the cursor until the mouse next moves.
void ObscureCursor();

// A 'CURS' resource's 68 bytes as a record; false when the block is shorter
// than a record.
bool CursorFromBytes(const uint8_t* bytes, size_t size, Cursor* out);
// Whether pixel (x, y) is set in 16 rows of cursor bits.
bool CursorBit(const Bits16 rows, int x, int y);

// What the screen shows for the cursor now.
struct CursorState {
  Cursor cursor;            // the current one-bit image (a colour cursor's too)
  CCrsrHandle color;        // the current colour cursor, or null
  int16_t level;            // 0 shown, below 0 hidden
  bool obscured;            // hidden until the mouse moves
  uint32_t seed;            // grows with every change of image or visibility
  bool Visible() const { return level == 0 && !obscured; }
};
CursorState GetCursorState();
// Called by the back end when the mouse moves: ends an obscured cursor.
void CursorMouseMoved();
