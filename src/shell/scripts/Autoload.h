// The autoload record 'auto' 0 of the settings file: which script or
// project the next start opens. Layout: the kind byte (0 off, 1 a script,
// 2 a project), then the designation with the application's volume as the
// default volume and the same designation as a full path, both
// NUL-terminated. The record grows when the texts need more room and is
// never shrunk. Start-up reads it (`CheckForAutoload`, SettingsFile.h).
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"

// The open project file's designation (valid while a project is loaded).
extern FileRec ProjectFile;

// 1 when the loaded file is the autoload file, -1 when autoload is off
// (kind 0), 0 otherwise (also for a record of the other kind).
SInt16 CurrentIsAutoload();
// Makes the loaded file the autoload file: -1 nothing loaded, else the
// resource error (0 success).
SInt16 SetCurrentAutoload();
// Sets the kind byte to 0: the resource error; 0 without a record.
SInt16 TurnOffAutoload();
