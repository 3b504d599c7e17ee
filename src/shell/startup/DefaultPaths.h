// The default folder of the open script or project: where plain file names
// of a script are read from, and the script folder's colon path that
// script-relative names start from. The choice of the folder,
// `SetDefaultPath`, is the toolkit's (toolkit/windows/DefaultPath.h).
#pragma once

#include "platform/base/Types.h"
#include "toolkit/windows/DefaultPath.h"

struct FileRec;

// Room for `g_ScriptPath`, its terminator included.
constexpr int kScriptPathSize = 1024;

extern SInt16 defaultVRefNum;     // volume of the default folder; 0 none yet
extern SInt32 defaultProjectDir;  // folder ID of the default folder
// The script folder as "Volume:folder:...:folder", no colon at the end;
// empty while no script or project is open.
extern char g_ScriptPath[kScriptPathSize];

// Sets `g_ScriptPath` to the folder that holds `rec`. On failure (no such
// folder, or a path too long to keep) the path is left empty and the error
// returned.
OSErr SetDefaultURL(const FileRec* rec);
