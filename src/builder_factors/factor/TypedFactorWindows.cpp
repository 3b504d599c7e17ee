// The factor windows' openers (minimal form, see the header).
#include "builder_factors/factor/TypedFactorWindows.h"

#include "builder_core/entry/ObjectProcCalls.h"

void OpenTypedFactor(EntryRef* factor, HierRec*) { builder_test::NoteObjectProc("OpenTypedFactor", factor); }

void WriteFileFactorAttributeToScript(EntryRef* factor, char*) {
  builder_test::NoteObjectProc("WriteFileFactorAttributeToScript", factor);
}
