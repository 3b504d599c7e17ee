// The default folder and the script folder's path, none until a script or
// project is loaded.
#include "foundations/environment/DefaultFolder.h"

SInt16 defaultVRefNum = 0;
SInt32 defaultProjectDir = 0;
char g_ScriptPath[kScriptPathSize] = "";
