// The 'crsr' reader and colour cursor records.
#include "platform/graphics/icons/ColorCursor.h"

#include <cstring>
#include <vector>

#include "platform/memory/Memory.h"

namespace {

// Builds colour cursor records from stored bytes and releases them. Parse follows the header's
// offsets to the pixel map, pixels and colour table and copies what it finds into CursorParts, so
// no handle is allocated until the whole block has been accepted. NewCCursorFromBytes then
// allocates and fills the record and its parts, reporting the outcome through LMSetMemErr. The
// big-endian readers here do no bounds checks, so a size check has to come before each use.
uint16_t U16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
uint32_t U32(const uint8_t* p) { return (uint32_t(U16(p)) << 16) | U16(p + 2); }
int16_t S16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }

// Testing offset first keeps the subtraction from wrapping, and no sum is formed that could
// overflow.
bool Fits(size_t offset, size_t count, size_t size) { return offset <= size && count <= size - offset; }

struct CursorParts {
  Cursor oneBit;
  Rect bounds;
  int16_t rowBytes = 0;
  int16_t pixelSize = 0;
  std::vector<uint8_t> pixels;
  uint32_t ctSeed = 0;
  int16_t ctFlags = 0;
  std::vector<ColorSpec> colors;
  int32_t xTable = 0, id = 0;
};

// Stops at the first bad value and may leave c partly filled, so the caller must drop it on false.
bool Parse(const uint8_t* b, size_t size, CursorParts& c) {
  if (!b || size < kCCrsrHeaderSize) return false;
  if (S16(b) != kColorCursorType) return false;
  const size_t mapAt = U32(b + 2), dataAt = U32(b + 6);
  // The 68 bytes are 32 of image, 32 of mask and 4 of hot spot, ending at offset 88 where the next
  // field starts.
  if (!CursorFromBytes(b + 20, 68, &c.oneBit)) return false;
  c.xTable = int32_t(U32(b + 88));
  c.id = int32_t(U32(b + 92));

  if (!Fits(mapAt, 50, size)) return false;
  const uint8_t* pm = b + mapAt;
  c.rowBytes = int16_t(U16(pm + 4) & 0x3FFF);
  c.bounds = Rect{S16(pm + 6), S16(pm + 8), S16(pm + 10), S16(pm + 12)};
  c.pixelSize = S16(pm + 32);
  // This offset counts from the start of the block, not from the pixel map.
  const size_t tableAt = U32(pm + 42);
  const int width = c.bounds.right - c.bounds.left, height = c.bounds.bottom - c.bounds.top;
  // A cursor is at most 16 x 16; colour cursors of the time are indexed.
  if (width <= 0 || height <= 0 || width > 16 || height > 16) return false;
  if (c.pixelSize != 1 && c.pixelSize != 2 && c.pixelSize != 4 && c.pixelSize != 8) return false;
  if (c.rowBytes * 8 < width * c.pixelSize) return false;

  const size_t pixelBytes = size_t(c.rowBytes) * height;
  if (!Fits(dataAt, pixelBytes, size)) return false;
  c.pixels.assign(b + dataAt, b + dataAt + pixelBytes);

  // The 8-byte table head has to fit before the entry count in it can be read; the entries are
  // checked separately below.
  if (!Fits(tableAt, 8, size)) return false;
  const uint8_t* t = b + tableAt;
  c.ctSeed = U32(t);
  c.ctFlags = S16(t + 4);
  const int16_t ctSize = S16(t + 6);
  // The count is the last index, so 0 means one entry. A negative count is refused, which leaves
  // at least one colour after success.
  if (ctSize < 0 || ctSize > 255) return false;
  if (!Fits(tableAt + 8, size_t(ctSize + 1) * 8, size)) return false;
  for (int i = 0; i <= ctSize; ++i) {
    const uint8_t* e = t + 8 + i * 8;
    c.colors.push_back(ColorSpec{S16(e), RGBColor{U16(e + 2), U16(e + 4), U16(e + 6)}});
  }
  return true;
}

}  // namespace

CCrsrHandle NewCCursorFromBytes(const uint8_t* bytes, size_t size) {
  CursorParts parts;
  if (!Parse(bytes, size, parts)) {
    LMSetMemErr(paramErr);
    return nullptr;
  }
  auto record = reinterpret_cast<CCrsrHandle>(NewHandleClear(Size(sizeof(CCrsr))));
  // Each allocation is tried only if the one before succeeded, so a null table stands for a
  // failure at any step, and the branch below frees whatever was obtained.
  PixMapHandle map = record ? NewPixMap() : nullptr;
  Handle data = map ? NewHandle(Size(parts.pixels.size())) : nullptr;
  const Size tableBytes = Size(offsetof(ColorTable, ctTable) + sizeof(ColorSpec) * parts.colors.size());
  auto table = data ? reinterpret_cast<CTabHandle>(NewHandleClear(tableBytes)) : nullptr;
  if (!table) {
    if (data) DisposeHandle(data);
    if (map) DisposePixMap(map);
    if (record) DisposeHandle(reinterpret_cast<Handle>(record));
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  std::memcpy(*data, parts.pixels.data(), parts.pixels.size());
  (**table).ctSeed = int32_t(parts.ctSeed);
  (**table).ctFlags = parts.ctFlags;
  (**table).ctSize = int16_t(parts.colors.size() - 1);
  for (size_t i = 0; i < parts.colors.size(); ++i) (**table).ctTable[i] = parts.colors[i];

  // The new pixel map came with a standard table; the cursor's replaces it.
  if ((**map).pmTable) DisposeHandle(reinterpret_cast<Handle>((**map).pmTable));
  (**map).pmTable = table;
  (**map).rowBytes = int16_t(parts.rowBytes | kPixMapFlag);
  (**map).bounds = parts.bounds;
  (**map).pixelSize = parts.pixelSize;
  (**map).cmpCount = 1;
  (**map).cmpSize = parts.pixelSize;

  // Nothing is allocated after this reference is taken. The record was cleared on creation, so the
  // crsrXData, crsrXValid and crsrXHandle fields stay zero.
  CCrsr& c = **record;
  c.crsrType = kColorCursorType;
  c.crsrMap = map;
  c.crsrData = data;
  std::memcpy(c.crsr1Data, parts.oneBit.data, sizeof c.crsr1Data);
  std::memcpy(c.crsrMask, parts.oneBit.mask, sizeof c.crsrMask);
  c.crsrHotSpot = parts.oneBit.hotSpot;
  c.crsrXTable = parts.xTable;
  c.crsrID = parts.id;
  LMSetMemErr(noErr);
  return record;
}

void DisposeCCursor(CCrsrHandle cCrsr) {
  if (!cCrsr) return;
  // The cursor state holds this same handle, so it must let go before the memory is released.
  // InitCursor also resets the hide level and the obscured flag.
  if (GetCursorState().color == cCrsr) InitCursor();
  if (*cCrsr) {
    if ((**cCrsr).crsrData) DisposeHandle((**cCrsr).crsrData);
    if ((**cCrsr).crsrXData) DisposeHandle((**cCrsr).crsrXData);
    if ((**cCrsr).crsrMap) DisposePixMap((**cCrsr).crsrMap);
  }
  // The record goes last because the handles of its parts are read from it.
  DisposeHandle(reinterpret_cast<Handle>(cCrsr));
}
