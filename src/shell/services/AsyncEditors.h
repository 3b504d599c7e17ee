// The dialog runner's records of modeless editor windows, which stay open
// after the editor's call returned and finish when the window closes.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"
#include "shell/services/DialogRunner.h"

// One open modeless editor; its module stays secured while it lasts.
struct ScriptDialogRec {
  WindowPtr wind;
  SInt32 dialID;
  DialogCallBack CallBack;
  LogicalAddress cbData;
};

// Registers the editor window `wind` of module `dialID` and secures the module.
void AddAsyncDialog(WindowPtr wind, SInt32 dialID, DialogCallBack CallBack, LogicalAddress cbData);

// The window is closing: the record kept for it, if any, finishes (its
// completion procedure runs with 1 and its editor module is released) and goes.
void RemoveWindowFromAsyncList(WindowPtr wind);

namespace shell_test {
// The windows `RemoveWindowFromAsyncList` was called for since the last
// reset; counted, as a window's address may be reused.
SInt32 AsyncRemovalCount(WindowPtr wind);
// Open modeless records.
size_t AsyncDialogCount();
void ResetAsyncRemovals();
}  // namespace shell_test
