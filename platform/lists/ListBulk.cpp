// Filling a list's cells in one pass.
#include "platform/lists/ListBulk.h"

#include <algorithm>
#include <cstring>

#include "platform/lists/ListInternal.h"
#include "platform/memory/Memory.h"

using namespace list_detail;

void LSetAllCells(ListHandle lHandle, const std::vector<std::string>& cells) {
  if (!lHandle) return;
  ListRec& l = **lHandle;
  ListCells& s = *l.store;
  const size_t count = s.offsets.size() - 1;
  int32_t total = 0;
  for (size_t i = 0; i < count; ++i)
    total += static_cast<int32_t>(i < cells.size() ? std::min<size_t>(cells[i].size(), 32767) : 0);
  // Resized before any offset is touched, so when memory runs short the list keeps its old cells
  // whole.
  SetHandleSize(l.cells, total);
  if (MemError() != noErr) return;
  char* p = *l.cells;
  int32_t at = 0;
  for (size_t i = 0; i < count; ++i) {
    // Cell i's bytes run from offsets[i] up to offsets[i + 1]: lengths 3, 0 and 2 give 0, 3, 3 and
    // 5, the last entry being the total.
    s.offsets[i] = at;
    const size_t n = i < cells.size() ? std::min<size_t>(cells[i].size(), 32767) : 0;
    if (n) std::memcpy(p + at, cells[i].data(), n);
    at += static_cast<int32_t>(n);
  }
  s.offsets[count] = at;
  if (l.drawIt) {
    PortScope scope(l);
    DrawAll(lHandle);
  }
}
