// Stand-in until the attributes window's area lands: opens nothing and
// frees the hierarchy it was given.
#include "builder_core/attributes/EventAttribsWindow.h"

WindowPtr OpenEventAttribsWindow(EntryRef*, short, short, ObjChangeNameProc, const char*, HierRec* hrec) {
  TossHierarchy(hrec);
  return nullptr;
}
