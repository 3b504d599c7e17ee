// The application's and the project's resource files and folders, none
// open until the shell opens them.
#include "foundations/environment/ResourceFiles.h"

short ApplicationResource = -1;
short HomeResource = -1;
short ProjectResource = -1;
SInt16 AppVRefNum = 0;
SInt32 AppDirID = 0;
SInt16 projectVRefNum = 0;
SInt32 projectDirID = 0;
