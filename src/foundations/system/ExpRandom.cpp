// The subtractive random generator: seeding and drawing.
#include "foundations/system/ExpRandom.h"

#include "foundations/memory/MemoryLayer.h"

namespace {

constexpr SInt32 kModulus = 2147483647;  // 2^31 - 1
constexpr SInt32 kSeedOffset = 161803398;

// Sums and differences wrap in 32 bits, as the stored sequences assume.
SInt32 wrapAdd(SInt32 a, SInt32 b) {
  return static_cast<SInt32>(static_cast<UInt32>(a) + static_cast<UInt32>(b));
}

SInt32 subMod(SInt32 a, SInt32 b) {
  SInt32 d = a - b;  // both in 0 .. M-1: no overflow
  return d < 0 ? d + kModulus : d;
}

}  // namespace

ExpRandomRec* globalRandom = nullptr;

ExpRandomRec* ExpNewRandom(SInt32 seed) {
  auto* rec = reinterpret_cast<ExpRandomRec*>(Malloc(sizeof(ExpRandomRec)));
  if (rec) ExpSeedRandom(rec, seed);
  return rec;
}

void ExpSeedRandom(ExpRandomRec* rec, SInt32 seed) {
  SInt32* r = rec->r;
  rec->seed = seed;
  SInt32 mj = wrapAdd(seed, kSeedOffset) % kModulus;
  if (mj < 0) mj += kModulus;
  r[54] = mj;
  SInt32 mk = 1;
  for (int i = 1; i <= 54; i++) {
    int ii = (21 * i) % 55;
    r[ii - 1] = mk;
    mk = subMod(mj, mk);
    mj = r[ii - 1];
  }
  // The last element keeps its value through the warm-up passes.
  for (int pass = 0; pass < 4; pass++)
    for (int i = 0; i < 54; i++) r[i] = subMod(r[i], r[(i + 30) % 55]);
  rec->next = &r[0];
  rec->nextp = &r[31];
  rec->top = &r[55];
}

SInt32 ExpGetRandomSeed(ExpRandomRec* rec) { return rec->seed; }

SInt32 ExpRandomNumber(ExpRandomRec* rec) {
  if (++rec->next == rec->top) rec->next = rec->r;
  if (++rec->nextp == rec->top) rec->nextp = rec->r;
  *rec->next = subMod(*rec->next, *rec->nextp);
  return *rec->next;
}

float ExpRandomFloat(ExpRandomRec* rec) {
  static const double kScale = 1.0 / static_cast<double>(kModulus);
  return static_cast<float>(static_cast<double>(ExpRandomNumber(rec)) * kScale);
}

SInt32 ExpMaxRandomNumber(ExpRandomRec*) { return kModulus; }

SInt32 ExpRandomInt(ExpRandomRec* rec, SInt32 maximum) {
  float product = static_cast<float>(maximum) * ExpRandomFloat(rec);
  // |product| is at most 2^31: truncate in 64 bits.
  auto result = static_cast<SInt64>(product);
  // A float of 1.0, or rounding above 2^24, would reach `maximum` itself;
  // callers index with the result.
  if (maximum > 0 && result >= maximum) result = maximum - 1;
  if (maximum < 0 && result <= maximum) result = maximum + 1;
  return static_cast<SInt32>(result);
}
