// The TEXT pseudo-file: a read-only line reader over a NUL-terminated text
// in memory, a drop-in for the standard line reader where scripts are read
// from a text held in memory instead of a file.
//
// It is handed around as a standard-stream pointer so the same line
// readers take either, but it is never given to the standard library. The
// text belongs to the caller and is not copied; it must outlive the
// pseudo-file.
#pragma once

#include <cstdio>

#include "platform/base/Types.h"

// The record behind the stream pointer. `cur` counts from `start`: the
// character before the next one to read (-1 before the first).
struct TEXTFileRec {
  SInt32 cur;
  char* start;
  SInt32 length;  // of the text, up to its NUL
  char eof;       // a read found the end
  SInt16 first;   // nonzero until the first line has been read
  char split;     // the last read stopped at the buffer's end: `cur` is the next one
};

// Opens the pseudo-file over `data` (allocated with `Malloc`), rewound;
// null when no memory could be had.
FILE* TEXTfopen(char* data);
void TEXTrewind(FILE* f);
// Reads the next line into `inHere` (`maxPlace` bytes): at most
// `maxPlace` - 2 characters up to a carriage return, then a line feed and
// a NUL. A longer line comes in chunks over successive calls with nothing
// lost. At the end: `inHere` empty, the end flag set, null.
char* TEXTgets(char* inHere, int maxPlace, FILE* f);
// `wence` 0 from the start, 1 from the current place, 2 from the end;
// other values do nothing. The place stays within the text.
void TEXTseek(FILE* f, SInt32 offset, int wence);
// Frees the record, not the text.
void TEXTfclose(FILE* f);
// Whether a read has found the end.
short TEXTfeof(FILE* f);
