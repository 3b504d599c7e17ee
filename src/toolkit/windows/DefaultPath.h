// The default folder that relative file names are resolved in, chosen from
// the loaded script's folder, the open project's and the application's by
// the path option; worked out again whenever a script or project is loaded
// or closed and when the option changes.
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// The loaded script's folder (volume and folder ID), 0 when none. A folder
// ID of 0 keeps the folder ID its caller has already put in
// `defaultProjectDir`.
extern SInt16 scriptDefaultVRefNum;
extern SInt32 scriptDefaultDirID;

// Makes `num` the script folder's volume and works out the default folder
// (`defaultVRefNum`, `defaultProjectDir`); a chosen folder also becomes the
// file system's default. Without an open project it is the script's folder
// (else the application's); with one, by the option: PATH_SP the script's,
// then the project's; PATH_PS the project's; PATH_QOR the application's;
// otherwise none (full names only). `item` and `dial` are not used.
void SetDefaultPath(SInt16 num, SInt16 item = 0, DialogPtr dial = nullptr);
