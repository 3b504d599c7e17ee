// Reference windows: at most one open window per script entry and window
// code, so that asking to edit an entry whose editor is open brings that
// window to the front instead of opening another.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

struct EntryRef;

struct ReferenceWindowRecord {
  WindowPtr wind;
  EntryRef* ref;  // the registry holds one share of it
  SInt32 type;    // the window code: 'EDIT', '_att', '_sub', 'TSUM', ...
};

// The window registered for the same entry as `ref` with code `type`, or
// null; with `select` nonzero it is brought to the front and activated. A
// record whose window has gone without `RefWindowClosed` is dropped.
WindowPtr GetRefWindow(EntryRef* ref, SInt32 type, short select);
// Records a newly opened window for the entry, taking a share of `ref`.
// Callers ask `GetRefWindow` first; no duplicate check is made.
void RegisterRefWindow(EntryRef* ref, WindowPtr wind, SInt32 type);
// The window is closing: its first record goes and the share is given back.
void RefWindowClosed(WindowPtr wind);

namespace toolkit_test {
// Records in the registry, closed windows' included.
short RefWindowCount();
}  // namespace toolkit_test
