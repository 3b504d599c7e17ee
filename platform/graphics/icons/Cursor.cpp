// The current cursor. Main thread only: the back end reads the state from
// the event loop.
#include "platform/graphics/icons/Cursor.h"

#include <cstring>

#include "platform/graphics/icons/ColorCursor.h"

namespace {

// Maintains the one current cursor: its image, an optional colour cursor handle, a hide level and
// an obscured flag. All changes go through State() and step the seed, so a reader can detect them
// by comparing seeds. Images are kept as big-endian bytes whatever the host order, which is how
// this function writes them and CursorBit reads them.
void PutRow(Bits16 rows, int i, uint16_t bits) {
  auto* bytes = reinterpret_cast<uint8_t*>(rows);
  bytes[2 * i] = uint8_t(bits >> 8);
  bytes[2 * i + 1] = uint8_t(bits);
}

// An arrow 10 pixels wide and 16 high with a one-pixel white rim.
Cursor MakeArrow() {
  static const uint16_t kData[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
                                     0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};
  static const uint16_t kMask[16] = {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80,
                                     0xFFC0, 0xFFC0, 0xFE00, 0xEF00, 0xCF00, 0x0780, 0x0780, 0x0300};
  Cursor c{};
  for (int i = 0; i < 16; ++i) {
    PutRow(c.data, i, kData[i]);
    PutRow(c.mask, i, kMask[i]);
  }
  c.hotSpot = {1, 1};
  return c;
}

const Cursor& Arrow() {
  static const Cursor arrow = MakeArrow();
  return arrow;
}

// Built on first use; calling Arrow() here makes sure the arrow exists before it is copied.
CursorState& State() {
  static CursorState state = {Arrow(), nullptr, 0, false, 1};
  return state;
}

int16_t BigEndianWord(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

}  // namespace

const Cursor& ArrowCursor() { return Arrow(); }

bool CursorBit(const Bits16 rows, int x, int y) {
  if (x < 0 || y < 0 || x > 15 || y > 15) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(rows);
  // For x = 10, y = 3 this reads byte 7 and shifts by 5, as the leftmost pixel is the top bit.
  return (bytes[2 * y + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void InitCursor() {
  CursorState& s = State();
  s.cursor = Arrow();
  s.color = nullptr;
  s.level = 0;
  s.obscured = false;
  ++s.seed;
}

// Hide level and obscured flag are left alone, so a hidden cursor stays hidden with its new image.
void SetCursor(const Cursor* crsr) {
  if (!crsr) return;
  CursorState& s = State();
  std::memmove(&s.cursor, crsr, sizeof(Cursor));
  s.color = nullptr;
  ++s.seed;
}

void SetCCursor(CCrsrHandle cCrsr) {
  if (!cCrsr || !*cCrsr) return;
  CursorState& s = State();
  std::memcpy(s.cursor.data, (**cCrsr).crsr1Data, sizeof s.cursor.data);
  std::memcpy(s.cursor.mask, (**cCrsr).crsrMask, sizeof s.cursor.mask);
  s.cursor.hotSpot = (**cCrsr).crsrHotSpot;
  // The handle itself is kept, not a copy, so the record must stay alive while it is current.
  s.color = cCrsr;
  ++s.seed;
}

void HideCursor() {
  CursorState& s = State();
  if (s.level > -32767) --s.level;
  ++s.seed;
}

void ShowCursor() {
  CursorState& s = State();
  // The level stops at 0, so surplus calls are not saved up, while two hides need two shows.
  if (s.level < 0) ++s.level;
  ++s.seed;
}

void ObscureCursor() {
  CursorState& s = State();
  s.obscured = true;
  ++s.seed;
}

void CursorMouseMoved() {
  CursorState& s = State();
  // Returning early keeps ordinary mouse moves from stepping the seed.
  if (!s.obscured) return;
  s.obscured = false;
  ++s.seed;
}

CursorState GetCursorState() { return State(); }

bool CursorFromBytes(const uint8_t* bytes, size_t size, Cursor* out) {
  if (!bytes || !out || size < sizeof(Cursor)) return false;
  std::memcpy(out->data, bytes, 32);
  std::memcpy(out->mask, bytes + 32, 32);
  // Only the hot spot is converted to host order, vertical part first; the image and mask keep
  // their stored bytes.
  out->hotSpot.v = BigEndianWord(bytes + 64);
  out->hotSpot.h = BigEndianWord(bytes + 66);
  return true;
}
