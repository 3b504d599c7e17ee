// The screen ports and points editor ("Positions"), whose model, script
// form and geometry are the other files of this folder.
//
// Frame only until its own work: 'DCOD' is handled and reports a cancel.
#include "attributes/EditorFrame.h"
#include "runtime/extensions/ResidentModules.h"

SInt16 PositionsMain(SInt32 msg, SInt16, void* data, SInt32) { return EditorFrameMain(msg, data, 'POS ', true, FrameOnlyRun); }
