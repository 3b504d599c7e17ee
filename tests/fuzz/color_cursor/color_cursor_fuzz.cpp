// 'crsr' colour cursors: the input read from bytes and by resource ID,
// made current, hidden, shown and disposed of.
#include "platform/graphics/icons/Cursor.h"
#include "platform/graphics/icons/IconResources.h"
#include "support/FuzzSupport.h"

namespace {

void Use(CCrsrHandle cursor) {
  SetCCursor(cursor);
  HideCursor();
  ShowCursor();
  (void)GetCursorState();
  DisposeCCursor(cursor);  // current: the arrow takes its place
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDesktop();
  if (CCrsrHandle c = NewCCursorFromBytes(data, size)) Use(c);
  fuzz::OpenedResources file({{'crsr', 128, data, size}});
  if (!file.IsOpen()) return 0;
  if (CCrsrHandle c = GetCCursor(128)) Use(c);
  InitCursor();
  return 0;
}
