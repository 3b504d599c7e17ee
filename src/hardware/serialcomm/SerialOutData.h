// The data text of the "SerialOut" action: plain characters, each one
// byte, mixed with sections of hexadecimal byte values between
// backslashes ("AB\0D0A\" is A, B, CR, LF; "\\" is one backslash).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/Types.h"

// The bytes of the text's first `length` characters into `out` (room for
// `length` bytes: the bytes never outnumber the characters); answers their
// count. A section's lone high half byte goes out with a low half of 0
// when the section is closed, and is dropped at the end of the text.
size_t ParseOutDataBytes(const char* data, size_t length, uint8_t* out);

// The bytes of the text in a block of the compiled experiment's memory,
// with their count in `*n` (0 for a text that gives none, -1 when memory
// is short: the result is then null).
Ptr ParseOutDataString(const char* data, int* n);
