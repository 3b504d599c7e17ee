// Stand-in until the attributes window lands: OpenActionAttribsWindow
// opens nothing.
#include "builder_core/attributes/AttributesWindow.h"

WindowPtr OpenActionAttribsWindow(EntryRef*, SInt32, TypeDesc*, short, HierRec*) { return nullptr; }
