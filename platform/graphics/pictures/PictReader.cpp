// Checked big-endian reads of picture data.
#include "platform/graphics/pictures/PictReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/graphics/port/PictureSource.h"
#include "platform/graphics/port/Port.h"

namespace {

// The memory reader whose bytes StdGetPic currently hands out. A picture
// drawn from inside another's comment procedure takes the source over and
// gives it back at the same position.
PictReader* g_activeMemoryReader = nullptr;

}  // namespace

PictReader::PictReader(const uint8_t* data, size_t size) : data_(data), size_(size) {
  outer_ = g_activeMemoryReader;
  g_activeMemoryReader = this;
  SetPictureSource(data, size);
}

PictReader::PictReader(GetPicProc proc, uint64_t startPosition, uint16_t sizeWord)
    : proc_(proc), sizeWord_(sizeWord), position_(startPosition) {}

PictReader::~PictReader() {
  if (proc_) return;
  g_activeMemoryReader = outer_;
  if (!outer_) {
    SetPictureSource(nullptr, 0);
    return;
  }
  SetPictureSource(outer_->data_, outer_->size_);
  uint8_t scratch[256];
  for (uint64_t left = outer_->position_; left > 0;) {
    int16_t n = static_cast<int16_t>(std::min<uint64_t>(left, sizeof scratch));
    StdGetPic(scratch, n);
    left -= static_cast<uint64_t>(n);
  }
}

void PictReader::Fail(OSErr err) {
  if (err_ == noErr) err_ = err;
}

uint64_t PictReader::Remaining() const {
  if (proc_) {
    if (!sizeExact_) return std::numeric_limits<uint64_t>::max();
    return position_ >= sizeWord_ ? 0 : sizeWord_ - position_;
  }
  return position_ >= size_ ? 0 : size_ - position_;
}

// How far a procedure's picture may be skipped. When only the low 16 bits
// of its size are known, its end is one of the sizes with those bits: a
// skip may pass the nearest one ahead (the picture is then 64 KB larger)
// but not the one after it. No opcode with a 16-bit length goes further,
// and a 32-bit length that does would otherwise be skipped byte by byte
// through the procedure, up to 4 GB of it.
uint64_t PictReader::SkipRoom() const {
  if (sizeExact_) return Remaining();
  constexpr uint64_t kStep = 0x10000;
  uint64_t end = sizeWord_;
  if (end < position_) end += (position_ - end + kStep - 1) / kStep * kStep;
  return end + kStep - position_;
}

bool PictReader::Read(void* dst, size_t n) {
  auto* out = static_cast<uint8_t*>(dst);
  if (Failed() || n > Remaining()) {
    std::memset(out, 0, n);
    Fail(pictureDataErr);
    return false;
  }
  while (n > 0) {
    int16_t chunk = static_cast<int16_t>(std::min<size_t>(n, 0x7FFF));
    // A client procedure that stops short leaves zeros, not stale bytes.
    std::memset(out, 0, static_cast<size_t>(chunk));
    if (proc_) proc_(out, chunk);
    else StdGetPic(out, chunk);
    out += chunk;
    n -= static_cast<size_t>(chunk);
    position_ += static_cast<uint64_t>(chunk);
  }
  if (!proc_ && PictureSourceOverrun()) {
    Fail(pictureDataErr);
    return false;
  }
  return true;
}

bool PictReader::Skip(uint64_t n) {
  if (Failed() || n > Remaining() || (proc_ && n > SkipRoom())) {
    Fail(pictureDataErr);
    return false;
  }
  uint8_t scratch[512];
  while (n > 0) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(n, sizeof scratch));
    if (!Read(scratch, chunk)) return false;
    n -= chunk;
  }
  return true;
}

uint8_t PictReader::U8() {
  uint8_t b = 0;
  Read(&b, 1);
  return b;
}

uint16_t PictReader::U16() {
  uint8_t b[2];
  Read(b, 2);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

uint32_t PictReader::U32() {
  uint8_t b[4];
  Read(b, 4);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

Point PictReader::ReadPoint() {
  Point p;
  p.v = S16();
  p.h = S16();
  return p;
}

Rect PictReader::ReadRect() {
  Rect r;
  r.top = S16();
  r.left = S16();
  r.bottom = S16();
  r.right = S16();
  return r;
}

void PictReader::AlignWord() {
  if (position_ & 1) U8();
}
