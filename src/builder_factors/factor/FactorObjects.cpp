// Minimal forms of the factor windows' open procedures (see the header).
#include "builder_factors/factor/FactorObjects.h"

#include "builder_core/entry/ObjectProcCalls.h"

using builder_test::NoteObjectProc;

void OpenFactor(EntryRef* ref, HierRec*, SInt32) { NoteObjectProc("OpenFactor", ref); }
void OpenFileFactor(EntryRef* ref, HierRec*, SInt32) { NoteObjectProc("OpenFileFactor", ref); }
