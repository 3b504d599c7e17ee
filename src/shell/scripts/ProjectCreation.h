// Creating a project file: a resource-only file of type 'SETS' and the
// program's creator holding 'OPTN' 0 "Options" (a copy of the default
// options 'OPTN' 128) and 'CUR#' 401 "Current Experiment In Menu" = 0.
// The new file is built beside the target and then saved over it through
// the safe save, so an existing file stays whole until the new one is.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

constexpr OSType kProjectFileType = 'SETS';

// Writes a new, empty project at `file`: noErr, or the error (reported
// with `__sgm_prcno` when the new file's resources will not open; then
// nothing is added anywhere and an old file stays as it was).
OSErr WriteNewProjectFile(const FileRec* file);
// The File menu's new project: asks for the file, closes what is loaded,
// writes the project and opens it. 1 created and opened, 0 what was loaded
// would not close (or the file could not be written), -1 the dialog was
// cancelled.
short CreateProject();
