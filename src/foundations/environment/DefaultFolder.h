// The default folder of the open script or project: where plain file names
// of a script are read from, and the script folder's colon path that
// script-relative names start from. The toolkit chooses the folder
// (`SetDefaultPath`, toolkit/windows/DefaultPath.h), the shell sets the
// path (`SetDefaultURL`, shell/startup/DefaultPaths.h).
#pragma once

#include "platform/base/Types.h"

// Room for `g_ScriptPath`, its terminator included.
constexpr int kScriptPathSize = 1024;

extern SInt16 defaultVRefNum;     // volume of the default folder; 0 none yet
extern SInt32 defaultProjectDir;  // folder ID of the default folder
// The script folder as "Volume:folder:...:folder", no colon at the end;
// empty while no script or project is open.
extern char g_ScriptPath[kScriptPathSize];
