// 'CURS' resources: a cursor read from the input by its ID, made current,
// hidden and shown.
#include "platform/graphics/icons/Cursor.h"
#include "platform/windows/SystemCursors.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDesktop();
  Cursor direct;
  if (CursorFromBytes(data, size, &direct)) SetCursor(&direct);
  {
    // An ID of the program's own and one that replaces a system cursor.
    fuzz::OpenedResources file({{'CURS', 300, data, size}, {'CURS', iBeamCursor, data, size}});
    if (!file.IsOpen()) return 0;
    for (int16_t id : {int16_t{300}, int16_t{iBeamCursor}}) {
      if (CursHandle h = GetCursor(id)) SetCursor(*h);
      SetCursorByID(id);
      HideCursor();
      ShowCursor();
      (void)GetCursorState();
    }
  }
  InitCursor();
  return 0;
}
