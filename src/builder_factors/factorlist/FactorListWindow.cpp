// The factor-list window (minimal form, see the header).
#include "builder_factors/factorlist/FactorListWindow.h"

#include "builder_core/entry/ObjectProcCalls.h"

void OpenFactorList(EntryRef* ref, HierRec*) { builder_test::NoteObjectProc("OpenFactorList", ref); }
