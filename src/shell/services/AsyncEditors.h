// The dialog runner's records of modeless editor windows, which stay open
// after the editor's call returned and finish when the window closes.
//
// Least form until the dialog runner: no record is kept, so a closing
// window finds none and nothing happens; tests can see the calls.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// The window is closing: the record kept for it, if any, finishes (its
// completion procedure runs and its editor module is released) and goes.
void RemoveWindowFromAsyncList(WindowPtr wind);

namespace shell_test {
// The windows `RemoveWindowFromAsyncList` was called for since the last
// reset; counted, as a window's address may be reused.
SInt32 AsyncRemovalCount(WindowPtr wind);
void ResetAsyncRemovals();
}  // namespace shell_test
