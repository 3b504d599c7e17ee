// The clipboard (scrap): one set of flavors at a time, each a four-character
// type with its bytes ('TEXT', 'PICT', 'styl' or a program's own types).
// ZeroScrap starts a new set and counts it; PutScrap adds a flavor;
// GetScrap reads one or asks its size.
//
// With the SDL back end the 'TEXT' flavor is shared with the desktop's
// clipboard: text put here is offered to other programs as UTF-8 with LF
// line ends, and text another program copied replaces the scrap as Mac
// Roman with CR line ends the next time the scrap is read. Headless, the
// scrap is the program's alone.
#pragma once

#include "platform/base/Types.h"

enum : OSErr {
  noScrapErr = -100,  // no scrap to read
  noTypeErr = -102,   // the scrap has no flavor of that type
};

// What InfoScrap answers. scrapHandle holds the flavors in the classic
// layout: for each, the type and length (big-endian, 4 bytes each) and the
// bytes, padded to an even length. It belongs to the scrap.
struct ScrapStuff {
  int32_t scrapSize;
  Handle scrapHandle;
  int16_t scrapCount;  // changes with every ZeroScrap
  int16_t scrapState;  // 1: in memory
  StringPtr scrapName;
};
using PScrapStuff = ScrapStuff*;

PScrapStuff InfoScrap();
int16_t GetScrapCount();

// Empties the scrap and counts a new one.
OSErr ZeroScrap();
OSErr ClearCurrentScrap();

// Adds a flavor (replacing one of the same type). paramErr for a negative
// length or missing bytes, memFullErr when memory is short.
OSErr PutScrap(int32_t length, ResType theType, const void* source);

// Copies the flavor into `destination` (resized to fit) and answers its
// length, with *offset (when given) where its bytes lie in the scrap
// handle. With a null destination only the length is answered. noTypeErr
// when the flavor is absent; memFullErr when the destination cannot grow.
int32_t GetScrap(Handle destination, ResType theType, int32_t* offset);

// The scrap always stays in memory; these answer noErr.
OSErr LoadScrap();
OSErr UnloadScrap();
