// The execution-times window (minimal form, see the header).
#include "builder_factors/setup/ExecTimesWindow.h"

#include "builder_core/entry/ObjectProcCalls.h"

WindowPtr OpenExecTimes() {
  builder_test::NoteObjectProc("OpenExecTimes", nullptr);
  return nullptr;
}
