// Unsigned 64-bit arithmetic on `UnsignedWide` values (high word, then low
// word), each routine working in place on its first argument. Results wrap
// modulo 2^64 like the machine's own unsigned arithmetic.
#pragma once

#include "platform/base/Types.h"

// a <- a + b
void pWideAdd(UnsignedWide* a, const UnsignedWide* b);
// a <- a - b
void pWideSub(UnsignedWide* a, const UnsignedWide* b);
// x <- x * b, the low 64 bits of the product
void pWideMult(UnsignedWide* x, UInt32 b);
// dividend <- dividend / divisor, rounded down, for every dividend. A divisor
// of 0 is reported on standard error and gives the largest value.
void pWideDiv(UnsignedWide* dividend, UInt32 divisor);
