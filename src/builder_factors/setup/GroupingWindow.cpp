// The grouping window (minimal form, see the header).
#include "builder_factors/setup/GroupingWindow.h"

#include "builder_core/entry/ObjectProcCalls.h"

void OpenGroupInfo() { builder_test::NoteObjectProc("OpenGroupInfo", nullptr); }
