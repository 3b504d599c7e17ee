// The random generator: a subtractive lagged-Fibonacci generator with 55
// lags and modulus 2^31 - 1.
//
// An experiment's seed is written to its data file and must reproduce the
// same trial order on any machine, so the sequence for a seed is fixed to
// the bit. All arithmetic is on signed 32-bit values.
#pragma once

#include "platform/base/Types.h"

struct ExpRandomRec {
  SInt32 seed;   // the seed last given
  SInt32* next;  // element produced last
  SInt32* nextp; // element subtracted last
  SInt32* top;   // just past the last element of r
  SInt32 r[55];
};

// The program's own generator, made by `InitGlobalPtrZone`.
extern ExpRandomRec* globalRandom;

// A new record from `Malloc`, seeded; null when no memory could be had.
ExpRandomRec* ExpNewRandom(SInt32 seed);
void ExpSeedRandom(ExpRandomRec* rec, SInt32 seed);
SInt32 ExpGetRandomSeed(ExpRandomRec* rec);
// The next number, 0 .. 2147483646.
SInt32 ExpRandomNumber(ExpRandomRec* rec);
// The next number divided by the modulus, 0 .. 1.
float ExpRandomFloat(ExpRandomRec* rec);
SInt32 ExpMaxRandomNumber(ExpRandomRec* rec);
// A whole number from 0 to `maximum` - 1 (0 for a `maximum` of 0).
SInt32 ExpRandomInt(ExpRandomRec* rec, SInt32 maximum);
