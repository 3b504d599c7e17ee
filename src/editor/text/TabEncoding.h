// The editor's in-memory text encoding: every tab is one byte 1 to 4, the
// columns it fills up to the next 4-column stop, and lines end with CR.
// Owns the conversions at the encoding's border (text read from outside,
// text written out, an insertion's neighbourhood, expansion into spaces)
// and the two drawing bottlenecks that show and measure encoded text.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"

constexpr int kTabStop = 4;
// Pixels of one Monaco 9 character, plain and bold.
constexpr int kMonacoWidth = 6;
constexpr int kMonacoBoldWidth = 7;
constexpr int16_t kMonacoFont = 4;

// True for a byte that stands for a tab in the encoding.
inline bool IsTabByte(unsigned char c) { return c >= 1 && c <= 4; }

// Encodes text from a file or the clipboard in place: tabs become tab
// bytes, LF becomes CR. CR LF is one line end: its LF is dropped, so the
// count may shrink; the new count is answered.
int32_t SpecTab(char* text, int32_t size);
// Turns every byte 0-4 into a tab (9), in place.
void Untab(char* buffer, int32_t count);
// Re-encodes the tab bytes of the line holding `str` (an insertion's start)
// and, once `count` bytes are walked, up to the end of that line; 1 when
// a byte changed. `min` and `maxPtr` bound the text.
short CheckTabs(char* str, char* min, char* maxPtr, int32_t count, int32_t max);
// Expands tab bytes into spaces into `newTok` (none: only counts);
// answers the expanded length.
int32_t TranslateTabs(char* newTok, const char* in, int32_t count);

// The text and measuring bottlenecks of editor ports.
void TabText(int16_t count, const void* buffer, Point numer, Point denom);
int16_t TabTxMeas(int16_t count, const void* buffer, Point* numer, Point* denom, FontInfo* font);
