// The resource files and folders of the application and of the open
// project. The shell opens and closes them (start-up, the project's open
// and close); the lower subsystems read their resources and places there.
#pragma once

#include "platform/base/Types.h"

extern short ApplicationResource;  // reference number of the application's resource file
// The resource file that keeps window and dialog places: the project file
// while a project is open, else the settings file; -1 while neither is open.
extern short HomeResource;
// The open project file's resource file; -1 while none.
extern short ProjectResource;

// A folder is a volume and a folder ID; volume 0 means none. The project's
// folder is kept apart from `defaultProjectDir` (DefaultFolder.h), which is
// the folder ID of the default folder that file names resolve in.
extern SInt16 AppVRefNum;       // the application's folder
extern SInt32 AppDirID;
extern SInt16 projectVRefNum;   // the open project's folder, 0 when none
extern SInt32 projectDirID;
