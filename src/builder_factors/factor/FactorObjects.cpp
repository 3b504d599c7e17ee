// Minimal forms of the factor and level windows' object procedures (see the header).
#include "builder_factors/factor/FactorObjects.h"

#include "builder_core/entry/ObjectProcCalls.h"

using builder_test::NoteObjectProc;

// Passes each procedure's name and one entry to NoteObjectProc and leaves the script untouched.
// The connect procedures note the owner, not the item being connected; the create procedure has no
// entry yet and notes null; the others note the entry they were called for.
EntryRef* CreateFactorObject(short) { NoteObjectProc("CreateFactorObject", nullptr); return nullptr; }
void RemoveFactor(EntryRef* ref, EntryRef*) { NoteObjectProc("RemoveFactor", ref); }
void RenameFactor(EntryRef* ref, char*, char*) { NoteObjectProc("RenameFactor", ref); }
short ConnectToFactor(EntryRef* owner, EntryRef*, char*) { NoteObjectProc("ConnectToFactor", owner); return 1; }
void OpenLevelAttribs(EntryRef* ref, HierRec*, SInt32) { NoteObjectProc("OpenLevelAttribs", ref); }
void ChangeLevelName(EntryRef* ref, char*, char*) { NoteObjectProc("ChangeLevelName", ref); }
short ConnectToLevel(EntryRef* owner, EntryRef*, char*) { NoteObjectProc("ConnectToLevel", owner); return 1; }
