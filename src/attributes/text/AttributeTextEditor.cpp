// The attribute text editor ("Editor").
//
// Frame only until its own work: 'DCOD' is handled and reports a cancel.
#include "attributes/EditorFrame.h"
#include "runtime/extensions/ResidentModules.h"

SInt16 EditorMain(SInt32 msg, SInt16, void* data, SInt32) { return EditorFrameMain(msg, data, 'EDIT', false, FrameOnlyRun); }
