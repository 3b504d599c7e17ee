// Pixel map records: creation, copying and the fields that follow from a depth.
#include "platform/graphics/pixels/PixMap.h"

#include "platform/memory/Memory.h"

namespace {

bool ValidDepth(int16_t d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }

}  // namespace

OSErr SetPixMapDepth(PixMapHandle pm, int16_t depth) {
  if (!pm || !ValidDepth(depth)) return paramErr;
  CTabHandle table = nullptr;
  if (depth <= 8) {
    // The new table is obtained before the map is changed, so a failure leaves the old depth and
    // table intact.
    table = GetCTable(depth);
    if (!table) return memFullErr;
  }
  // The reference is taken only after GetCTable, since allocating memory can move the block a
  // handle points to.
  PixMap& p = **pm;
  if (p.pmTable) DisposeCTable(p.pmTable);
  p.pmTable = table;
  p.pixelSize = depth;
  if (depth <= 8) {
    p.pixelType = 0;
    p.cmpCount = 1;
    p.cmpSize = depth;
  } else {
    p.pixelType = RGBDirect;
    p.cmpCount = 3;
    // A 16-bit pixel holds three 5-bit components with one bit left over; a 32-bit pixel holds
    // three of 8 bits.
    p.cmpSize = depth == 16 ? 5 : 8;
  }
  p.pixelFormat = static_cast<OSType>(depth);
  return noErr;
}

PixMapHandle NewPixMap() {
  Handle h = NewHandleClear(static_cast<Size>(sizeof(PixMap)));
  if (!h) return nullptr;
  PixMapHandle pm = reinterpret_cast<PixMapHandle>(h);
  (**pm).rowBytes = kPixMapFlag;
  (**pm).hRes = kDefaultResolution;
  (**pm).vRes = kDefaultResolution;
  if (SetPixMapDepth(pm, 1) != noErr) {
    DisposeHandle(h);
    // Set after DisposeHandle, so the error the caller reads is the shortage and not the result of
    // the disposal.
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  return pm;
}

void DisposePixMap(PixMapHandle pm) {
  if (!pm) return;
  if ((**pm).pmTable) DisposeCTable((**pm).pmTable);
  DisposeHandle(reinterpret_cast<Handle>(pm));
}

void CopyPixMap(PixMapHandle src, PixMapHandle dst) {
  if (!src || !dst || src == dst) return;
  CTabHandle oldTable = (**dst).pmTable;
  CTabHandle table = (**src).pmTable;
  // The table is duplicated first, so if that fails dst is unchanged. Each map then owns its own
  // table and can be disposed of separately.
  if (table) {
    Handle copy = reinterpret_cast<Handle>(table);
    if (HandToHand(&copy) != noErr) return;
    table = reinterpret_cast<CTabHandle>(copy);
  }
  **dst = **src;
  (**dst).pmTable = table;
  // dst's former table is released only once the record refers to the new one.
  if (oldTable) DisposeCTable(oldTable);
}

Ptr GetPixBaseAddr(PixMapHandle pm) { return pm ? (**pm).baseAddr : nullptr; }

int32_t GetPixRowBytes(PixMapHandle pm) { return pm ? PixMapRowBytes(**pm) : 0; }

void SetPixMapRowBytes(PixMapHandle pm, int32_t rowBytes) {
  if (!pm || rowBytes < 0) return;
  PixMap& p = **pm;
  const int16_t flags = static_cast<int16_t>(p.rowBytes & kPixMapHandleFlags);
  // 16,383 is the largest count the 14-bit field holds; 20,000 goes to rowBytesLong. The other
  // branch must zero rowBytesLong, because PixMapRowBytes prefers it whenever it is nonzero.
  if (rowBytes > kRowBytesMask) {
    p.rowBytes = flags;
    p.rowBytesLong = rowBytes;
  } else {
    p.rowBytes = static_cast<int16_t>(flags | rowBytes);
    p.rowBytesLong = 0;
  }
}

int32_t MinRowBytes(int32_t width, int16_t depth) {
  // Rounds up to whole bytes, then to an even count: 17 one-bit pixels need 3 bytes and get 4.
  int32_t bytes = (width * depth + 7) / 8;
  return (bytes + 1) & ~1;
}

int32_t LongRowBytes(int32_t width, int16_t depth) {
  int32_t bytes = (width * depth + 7) / 8;
  return (bytes + 3) & ~3;
}
