// Minimal forms of the trial-type window and its object procedures (see the header).
#include "builder_layout/trial/TrialObjects.h"

#include "builder_core/entry/ObjectProcCalls.h"

using builder_test::NoteObjectProc;

void DoTrialDialog(EntryRef* trialType, HierRec*) { NoteObjectProc("DoTrialDialog", trialType); }
void RemoveTrial(EntryRef* ref, EntryRef*) { NoteObjectProc("RemoveTrial", ref); }
void RenameTrial(EntryRef* ref, char*, char*) { NoteObjectProc("RenameTrial", ref); }
void DoTrialAttributes(EntryRef* ref, HierRec*) { NoteObjectProc("DoTrialAttributes", ref); }
