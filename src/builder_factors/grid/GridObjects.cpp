// Minimal forms of the factor-table grid's object procedures (see the header).
#include "builder_factors/grid/GridObjects.h"

#include "builder_core/entry/ObjectProcCalls.h"

using builder_test::NoteObjectProc;

void InitGridTrial(EntryRef* ref) { NoteObjectProc("InitGridTrial", ref); }
void OpenGridDialog(EntryRef* trialType, HierRec*) { NoteObjectProc("OpenGridDialog", trialType); }
