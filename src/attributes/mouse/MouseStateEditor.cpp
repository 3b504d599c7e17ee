// The mouse-condition attribute editor ("MouseState").
//
// Frame only until its own work: 'DCOD' is handled and reports a cancel.
#include "attributes/EditorFrame.h"
#include "runtime/extensions/ResidentModules.h"

SInt16 MouseMain(SInt32 msg, SInt16, void* data, SInt32) { return EditorFrameMain(msg, data, 'MOSs', false, FrameOnlyRun); }
