// The grouping-criteria window (minimal form, see the header).
#include "builder_factors/setup/GroupingCriteria.h"

#include "builder_core/entry/ObjectProcCalls.h"

void DoCriteriaDialog(EntryRef* group) { builder_test::NoteObjectProc("DoCriteriaDialog", group); }
