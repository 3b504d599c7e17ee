// Minimal forms of the experiment, group and block windows (see the header).
#include "builder_layout/structure/StructureWindows.h"

#include "builder_core/entry/ObjectProcCalls.h"

using builder_test::NoteObjectProc;

void OpenGroupWindow(EntryRef* experiment) { NoteObjectProc("OpenGroupWindow", experiment); }
void OpenBlockListWindow(EntryRef* ref, HierRec*, SInt32) { NoteObjectProc("OpenBlockListWindow", ref); }

