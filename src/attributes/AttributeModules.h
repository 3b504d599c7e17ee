// The attribute editors are modules resident in the program: their mains
// are bound into the run-time's registration table at start-up.
#pragma once

#include "platform/base/Types.h"

// The editors' mains, each of the form of `QORXMain`.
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

// Binds each main to its registration's row.
void InstallAttributeModules();
