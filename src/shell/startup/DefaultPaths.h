// Setting the script folder's colon path (`g_ScriptPath`, with the default
// folder in foundations/environment/DefaultFolder.h) when a script or
// project is loaded. The choice of the folder, `SetDefaultPath`, is the
// toolkit's (toolkit/windows/DefaultPath.h).
#pragma once

#include "foundations/environment/DefaultFolder.h"
#include "platform/base/Types.h"
#include "toolkit/windows/DefaultPath.h"

struct FileRec;

// Sets `g_ScriptPath` to the folder that holds `rec`. On failure (no such
// folder, or a path too long to keep) the path is left empty and the error
// returned.
OSErr SetDefaultURL(const FileRec* rec);
