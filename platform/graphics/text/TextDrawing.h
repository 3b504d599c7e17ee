// Drawing and measuring text in the current port with its font, size,
// face, mode and space extra. Drawing goes through the port's textProc and
// measuring through its txMeasProc when a client has replaced them, so a
// client's procedures change drawing, measuring and everything built on
// them alike. Counts are 16-bit, as callers pass them.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"

// Draws at the pen and moves the pen right by the width drawn.
void DrawChar(int16_t ch);
void DrawString(ConstStr255Param s);
void DrawText(const void* textBuf, int16_t firstByte, int16_t byteCount);

int16_t CharWidth(int16_t ch);
int16_t StringWidth(ConstStr255Param s);
int16_t TextWidth(const void* textBuf, int16_t firstByte, int16_t byteCount);

// Ascent, descent, widest character and leading of the port's text settings.
void GetFontInfo(FontInfo* info);

// Fills charLocs[0..count] with where each byte starts, charLocs[count]
// being the width of the run.
void MeasureText(int16_t count, const void* textAddr, void* charLocs);
