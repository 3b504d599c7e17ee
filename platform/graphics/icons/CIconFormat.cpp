// The 'cicn' reader.
#include "platform/graphics/icons/CIconFormat.h"

namespace {

// Decodes a colour icon block in one forward pass and copies its parts into vectors. Reader holds
// the position; only Has and Take compare it with the size, so the number readers, R and Skip need
// a successful Has beforehand. ParseCIcon checks the header's rectangles, depth and row bytes
// before using them to size the data that follows.
class Reader {
 public:
  Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  // Subtracting avoids the overflow that pos_ + count could have; it relies on pos_ never passing
  // n_.
  bool Has(size_t count) const { return count <= n_ - pos_; }
  uint8_t U8() { return p_[pos_++]; }
  uint16_t U16() {
    const uint16_t v = uint16_t((p_[pos_] << 8) | p_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  uint32_t U32() {
    // The high half is read in its own statement because the operands of | have no fixed
    // evaluation order.
    const uint32_t hi = U16();
    return (hi << 16) | U16();
  }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  Rect R() {
    Rect r;
    r.top = S16();
    r.left = S16();
    r.bottom = S16();
    r.right = S16();
    return r;
  }
  void Skip(size_t count) { pos_ += count; }
  bool Take(size_t count, std::vector<uint8_t>& into) {
    if (!Has(count)) return false;
    into.assign(p_ + pos_, p_ + pos_ + count);
    pos_ += count;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

// Icons are small; anything beyond this is taken for damage.
constexpr int kMaxIconSide = 1024;

// The limit also keeps sizes small: 32767 row bytes times 1024 rows is about 33.5 million.
bool SaneRect(const Rect& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  return w > 0 && h > 0 && w <= kMaxIconSide && h <= kMaxIconSide;
}

int Height(const Rect& r) { return r.bottom - r.top; }
int Width(const Rect& r) { return r.right - r.left; }

}  // namespace

bool ParseCIcon(const uint8_t* bytes, size_t size, CIconParts* out) {
  if (!bytes || !out) return false;
  Reader in(bytes, size);
  // This one check covers every read and skip up to the mask rows, which add up to exactly 82
  // bytes.
  if (!in.Has(kCIconHeaderSize)) return false;
  // Parts gather in a local that is moved to *out only after the last check.
  CIconParts c;

  in.Skip(4);  // base address, filled at plot time
  c.pixRowBytes = int16_t(in.U16() & 0x3FFF);
  c.bounds = in.R();
  in.Skip(2 + 2 + 4 + 4 + 4 + 2);  // version, pack type and size, resolutions, pixel type
  c.pixelSize = in.S16();
  in.Skip(2 + 2 + 4 + 4 + 4);  // components, component size, plane bytes, table, reserved

  in.Skip(4);
  c.maskRowBytes = in.S16();
  c.maskBounds = in.R();
  in.Skip(4);
  c.bmapRowBytes = in.S16();
  c.bmapBounds = in.R();
  in.Skip(4);  // data handle

  if (!SaneRect(c.bounds)) return false;
  if (c.pixelSize != 1 && c.pixelSize != 2 && c.pixelSize != 4 && c.pixelSize != 8) return false;
  const int width = Width(c.bounds), height = Height(c.bounds);
  // A width of 32 at 4 bits needs 128 bits, so at least 16 row bytes. The 0x3FFF mask already
  // rules out a negative value.
  if (c.pixRowBytes * 8 < width * c.pixelSize) return false;
  // The mask and the one-bit image cover the icon's rectangle.
  if (!SaneRect(c.maskBounds) || Width(c.maskBounds) != width || Height(c.maskBounds) != height)
    return false;
  if (c.maskRowBytes < 0 || c.maskRowBytes * 8 < width) return false;
  if (c.bmapRowBytes < 0) return false;
  if (c.bmapRowBytes > 0) {
    if (!SaneRect(c.bmapBounds) || Width(c.bmapBounds) != width || Height(c.bmapBounds) != height)
      return false;
    if (c.bmapRowBytes * 8 < width) return false;
  }

  if (!in.Take(size_t(c.maskRowBytes) * height, c.mask)) return false;
  if (!in.Take(size_t(c.bmapRowBytes) * height, c.bmap)) return false;

  if (!in.Has(8)) return false;
  c.ctSeed = in.U32();
  c.ctFlags = in.S16();
  // The stored count is the last index: -1 means no entries and 255 means 256, at 8 bytes each.
  const int16_t ctSize = in.S16();
  if (ctSize < -1 || ctSize > 255) return false;
  const size_t entries = size_t(ctSize + 1);
  if (!in.Has(entries * 8)) return false;
  c.colors.resize(entries);
  for (CIconColor& e : c.colors) {
    e.value = in.U16();
    e.red = in.U16();
    e.green = in.U16();
    e.blue = in.U16();
  }

  if (!in.Take(size_t(c.pixRowBytes) * height, c.pixels)) return false;
  *out = std::move(c);
  return true;
}
