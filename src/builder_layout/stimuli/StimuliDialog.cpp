// The stimuli editor's opener (minimal form, see the header).
#include "builder_layout/stimuli/StimuliDialog.h"

#include "builder_core/entry/ObjectProcCalls.h"
#include "platform/menus/MenuBar.h"

void DoStimuliDialogWithHier(EntryRef* attrib, HierRec* hrec) {
  builder_test::NoteObjectProc("DoStimuliDialogWithHier", attrib);
  TossHierarchy(hrec);
}

short GrayOutNotSubstim(EntryRef*, MenuHandle menu) { return menu && CountMenuItems(menu) > 0 ? 1 : 0; }
