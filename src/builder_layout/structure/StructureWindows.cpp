// Minimal form of the experiment window (see the header).
#include "builder_layout/structure/StructureWindows.h"

#include "builder_core/entry/ObjectProcCalls.h"

using builder_test::NoteObjectProc;

void OpenGroupWindow(EntryRef* experiment) { NoteObjectProc("OpenGroupWindow", experiment); }


