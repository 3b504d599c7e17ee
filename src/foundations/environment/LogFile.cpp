// The LOG file's handle, owned here so that every subsystem can write to it.
#include "foundations/environment/LogFile.h"

FILE* LogFP = nullptr;
