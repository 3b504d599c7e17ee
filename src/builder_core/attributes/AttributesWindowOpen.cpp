// Minimal form until the attributes window is built: opening notes the call
// and frees the hierarchy it was given.
#include "builder_core/attributes/AttributesWindow.h"

#include "builder_core/entry/ObjectProcCalls.h"

WindowPtr OpenGeneralAttribsWindow(EntryRef* ref, short, ObjChangeNameProc, short, EntryRef*, const char*,
                                   HierRec* hrec) {
  builder_test::NoteObjectProc("OpenGeneralAttribsWindow", ref);
  TossHierarchy(hrec);
  return nullptr;
}

WindowPtr OpenActionAttribsWindow(EntryRef*, SInt32, TypeDesc*, short, HierRec*) { return nullptr; }
