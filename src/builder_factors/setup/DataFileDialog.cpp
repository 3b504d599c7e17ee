// The automatic data-file name dialog (minimal form, see the header).
#include "builder_factors/setup/DataFileDialog.h"

#include "builder_core/entry/ObjectProcCalls.h"

short DoDatafileDialog(WindowPtr) {
  builder_test::NoteObjectProc("DoDatafileDialog", nullptr);
  return 0;
}
