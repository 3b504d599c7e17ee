// Degrading and flipping stimulus images.
#include "stimuli/screen/drawing/ImageEffects.h"

#include <cstdint>
#include <utility>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/system/ExpRandom.h"
#include "stimuli/screen/device/ScreenKeywords.h"

using screen_internal::ScreenMessage;

namespace {

// The whole part of M x fraction, M the generator's largest value. In
// single precision M x 1.0 is 2^31, beyond a signed 32-bit threshold, so
// the product is taken in double and kept in 64 bits.
int64_t RawThreshold(float fraction) {
  return static_cast<int64_t>(static_cast<double>(ExpMaxRandomNumber(globalRandom)) * static_cast<double>(fraction));
}

int64_t Clamped(int64_t raw) {
  constexpr int64_t kTop = int64_t{1} << 31;
  return raw < 0 ? 0 : raw > kTop ? kTop : raw;
}

struct Thresholds {
  int64_t fore = 0;
  int64_t back = 0;
  bool drawBack = false;
};

// The fields of one big-endian word from bit `firstBit` up, lowest first;
// `value` is changed in place.
void DegradeWord(uint32_t* value, SInt16 depth, int firstBit, const Thresholds& t) {
  const uint64_t mask = (uint64_t{1} << depth) - 1;
  for (int bit = firstBit; bit + depth <= 32; bit += depth) {
    const uint64_t field = (uint64_t{*value} >> bit) & mask;
    if (field) {
      if (ExpRandomNumber(globalRandom) < t.fore) *value = static_cast<uint32_t>(*value & ~(mask << bit));
    } else if (t.drawBack) {
      if (ExpRandomNumber(globalRandom) < t.back) *value = static_cast<uint32_t>(*value | (mask << bit));
    }
  }
}

// `bytes` bytes from `p` as big-endian words; a last part word holds its
// bytes at its high end and only the whole fields there are visited.
void DegradeSpan(UInt8* p, int64_t bytes, SInt16 depth, const Thresholds& t) {
  for (; bytes > 0; bytes -= 4, p += 4) {
    const int n = bytes < 4 ? static_cast<int>(bytes) : 4;
    const int firstBit = 32 - 8 * n;
    if (depth > 8 * n) return;
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) value |= uint32_t{p[i]} << (24 - 8 * i);
    if (value == 0 && !t.drawBack) continue;
    DegradeWord(&value, depth, firstBit, t);
    for (int i = 0; i < n; ++i) p[i] = static_cast<UInt8>(value >> (24 - 8 * i));
  }
}

// The widening and the two mirrors shared by bit maps and pixel maps of
// `size` bits a pixel: the right edge moves to a byte boundary, and below
// 8 bits the pixels within each exchanged byte are reversed too.
void FlipRows(UInt8* base, SInt32 rowBytes, Rect* bounds, SInt16 size, SInt16 direction) {
  const SInt32 perByte = 8 / size;
  const SInt32 w = bounds->right - bounds->left;
  const SInt32 n = bounds->bottom - bounds->top;
  if (w <= 0 || n <= 0) return;
  SInt32 k = w / perByte;
  const SInt32 r = w - k * perByte;
  // Bounds wider than the rows are no image of this buffer.
  if (k + (r ? 1 : 0) > rowBytes) return;
  if (r) {
    bounds->right = static_cast<SInt16>(bounds->right + perByte - r);
    ++k;
    const UInt8 keep = static_cast<UInt8>(0xFF << (8 - r * size));
    for (SInt32 row = 0; row < n; ++row) base[row * rowBytes + k - 1] &= keep;
  }
  const bool inByte = size < 8;
  if (direction & FLIP_HORIZONTAL) {
    for (SInt32 row = 0; row < n; ++row) {
      UInt8* line = base + row * rowBytes;
      for (SInt32 j = 0; j < k / 2; ++j) {
        UInt8 a = line[j], b = line[k - 1 - j];
        if (inByte) {
          a = flipByteBits(a, size);
          b = flipByteBits(b, size);
        }
        line[j] = b;
        line[k - 1 - j] = a;
      }
      if ((k & 1) && inByte) line[k / 2] = flipByteBits(line[k / 2], size);
    }
  }
  if (direction & FLIP_VERTICAL) {
    for (SInt32 i = 0; i < n / 2; ++i) {
      UInt8* top = base + i * rowBytes;
      UInt8* bottom = base + (n - 1 - i) * rowBytes;
      for (SInt32 j = 0; j < k; ++j) std::swap(top[j], bottom[j]);
    }
  }
}

}  // namespace

void DegradeBits(float fore_degradation, float back_degradation, Ptr baseAddr, SInt32 rowBytes, const Rect* rect,
                 SInt16 depth) {
  if (fore_degradation == 0.0f && back_degradation == 0.0f) return;
  if (!baseAddr || !rect || rowBytes <= 0 || depth <= 0 || depth > 32 || 32 % depth != 0) return;
  const SInt32 rows = rect->bottom - rect->top;
  if (rows <= 0) return;
  Thresholds t;
  t.fore = Clamped(RawThreshold(fore_degradation));
  const int64_t rawBack = RawThreshold(back_degradation);
  t.back = Clamped(rawBack);
  // A negative back degradation never fills, yet still draws.
  t.drawBack = rawBack != 0;
  auto* base = reinterpret_cast<UInt8*>(baseAddr);
  // Walked as one run of words. Deep pixels in rows that are not whole
  // words would straddle them, so those go row by row.
  if (depth <= 8 || rowBytes % 4 == 0) {
    DegradeSpan(base, int64_t{rowBytes} * rows, depth, t);
    return;
  }
  for (SInt32 row = 0; row < rows; ++row) DegradeSpan(base + int64_t{row} * rowBytes, rowBytes, depth, t);
}

UInt8 flipByteBits(UInt8 byte, SInt16 groupSize) {
  if (groupSize <= 0 || groupSize >= 8) return byte;
  const UInt8 mask = static_cast<UInt8>((1u << groupSize) - 1);
  UInt8 out = 0;
  for (int i = 0; i < 8 / groupSize; ++i) {
    const UInt8 group = static_cast<UInt8>((byte >> (i * groupSize)) & mask);
    out = static_cast<UInt8>(out | (group << (8 - (i + 1) * groupSize)));
  }
  return out;
}

void FlipBits(OffscrBitMap* bm, SInt16 direction) {
  if (!bm || !bm->baseAddr) return;
  if (IsPixMapBuffer(*bm)) {
    PixMapHandle pm = BufferPixMap(*bm);
    FlipPix(pm, nullptr, direction);
    bm->bounds = (**pm).bounds;
    return;
  }
  FlipRows(reinterpret_cast<UInt8*>(bm->baseAddr), bm->rowBytes, &bm->bounds, 1, direction);
}

void FlipPix(PixMapHandle pixMap, Ptr baseAddr, SInt16 direction) {
  if (!pixMap || !*pixMap) return;
  PixMap& pm = **pixMap;
  if (pm.pixelSize > 8) {
    MsgPrint(ScreenMessage(SUSE), 2,
             "Image flipping is only available for images with a depth of 8 bits or smaller.",
             ALLOW_OK + ALLOW_CANCEL + CANCEL_DEFAULT, LogFP);
    return;
  }
  Ptr base = baseAddr ? baseAddr : pm.baseAddr;
  if (!base || pm.pixelSize <= 0) return;
  FlipRows(reinterpret_cast<UInt8*>(base), PixMapRowBytes(pm), &pm.bounds, pm.pixelSize, direction);
}
