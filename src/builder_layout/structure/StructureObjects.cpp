// Minimal forms of the experiment, group and block windows and their object procedures (see the header).
#include "builder_layout/structure/StructureObjects.h"

#include "builder_core/entry/ObjectProcCalls.h"

using builder_test::NoteObjectProc;

void OpenGroupWindow(EntryRef* experiment) { NoteObjectProc("OpenGroupWindow", experiment); }
void OpenBlockListWindow(EntryRef* ref, HierRec*, SInt32) { NoteObjectProc("OpenBlockListWindow", ref); }
void OpenBlockWindow(EntryRef* ref, HierRec*, SInt32) { NoteObjectProc("OpenBlockWindow", ref); }
void RenameGroup(EntryRef* ref, char*, char*) { NoteObjectProc("RenameGroup", ref); }
short ConnectToGroup(EntryRef* owner, EntryRef*, char*) { NoteObjectProc("ConnectToGroup", owner); return 1; }
void DoGroupAttributes(EntryRef* ref, HierRec*) { NoteObjectProc("DoGroupAttributes", ref); }
void ExtChangeBlockName(EntryRef* ref, char*, char*) { NoteObjectProc("ExtChangeBlockName", ref); }
void DoBlockAttributes(EntryRef* ref, HierRec*) { NoteObjectProc("DoBlockAttributes", ref); }
void RenameExperiment(EntryRef* ref, char*, char*) { NoteObjectProc("RenameExperiment", ref); }
short ConnectToExperiment(EntryRef* owner, EntryRef*, char*) { NoteObjectProc("ConnectToExperiment", owner); return 1; }
void DoExperimentAttributes(EntryRef* ref, HierRec*) { NoteObjectProc("DoExperimentAttributes", ref); }
void InitSuperBlock(EntryRef* ref) { NoteObjectProc("InitSuperBlock", ref); }
void RenameSuperBlock(EntryRef* ref, char*, char*) { NoteObjectProc("RenameSuperBlock", ref); }
