// The main entries of the run-time's own modules that the built-in
// registration tables name. The modules above the run-time declare theirs
// in their own subsystems and set them into the tables at start-up
// (`SetBuiltInQORXMain`, runtime/extensions/RegistrationTables.h).
#pragma once

#include "platform/base/Types.h"

// Each has the form of `QORXMain`.

// Dialogs described by script entries, the watch cursor.
SInt16 StandardDialogSetMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StandardWatchCursorMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);

// Run-time devices, the timer and the standard data file.
SInt16 microsecMAIN(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 VarIDEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 ScriptIDEVMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 MouseIDEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 KeyIDEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StdDFILMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
