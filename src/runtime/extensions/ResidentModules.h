// The main entries of the modules resident in the program that the
// built-in registration tables name. Each is defined in its own
// subsystem's folder.
#pragma once

#include "platform/base/Types.h"

// Each has the form of `QORXMain`.

// Attribute editors.
SInt16 MouseMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 EditorMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 ValListMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 FilesMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 GetSubjNumMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 KeyboardMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 LogInfoMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 MakeFileNameMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 PictureMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 PositionsMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StyleMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 SubjNumGroupMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 VarDCODMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);

// Dialogs described by script entries, the watch cursor, the builder's editors.
SInt16 StandardDialogSetMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StandardWatchCursorMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 DoBuilderExtPatch(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);

// Run-time devices, the timer and the standard data file.
SInt16 microsecMAIN(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 VarIDEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 ScriptIDEVMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 MouseIDEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 KeyIDEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StdDFILMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);

// Stimulus devices.
SInt16 SoundODEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 ScreenODEVmain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);

// Trials builders and factor-table procedures.
SInt16 OriginalMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 FactorMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StandardDeletionMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
SInt16 StandardOrderMain(SInt32 msg, SInt16 dataSpecifier, void* data, SInt32 ID);
