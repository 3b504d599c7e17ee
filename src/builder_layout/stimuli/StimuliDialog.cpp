// The stimuli editor's opener (minimal form, see the header).
#include "builder_layout/stimuli/StimuliDialog.h"

#include "builder_core/entry/ObjectProcCalls.h"

void DoStimuliDialogWithHier(EntryRef* attrib, HierRec* hrec) {
  builder_test::NoteObjectProc("DoStimuliDialogWithHier", attrib);
  TossHierarchy(hrec);
}
