// The field scanners: split a text in place into blank-separated fields (a
// field that begins with a double quote runs to the next one, the quotes
// dropped) and store them by the letters of a format, one variable each:
//   'n' a 16-bit number (SInt16*), read with the number format of the
//       string constants;
//   's' the text (char*, room for kScanFieldSize bytes; longer fields are
//       cut to fit);
//   'f' a float (float*); 'l' a 32-bit number (SInt32*); 'c' the first
//       character (char*);
//   'S' (`TokenParse` only) a pointer to the field inside `from` (char**);
//   any other letter a 16-bit number like 'n'.
// The character after each field is overwritten with a NUL. A field that
// does not read as its letter's kind leaves its variable alone.
#pragma once

#include "platform/base/Types.h"

// Room an 's' variable must have: a field of up to 255 characters and its
// NUL, as lines are read 255 characters at a time.
constexpr int kScanFieldSize = 256;

// Answers the number of letters for which a field was found.
short zym_scan(char* from, const char* format, ...);
// Answers the place after the last field read, or null when `from` ran out
// before `format` did.
char* TokenParse(char* from, const char* format, ...);
