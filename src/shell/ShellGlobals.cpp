// The shell's globals read by the lower subsystems.
#include "shell/ShellGlobals.h"

FILE* LogFP = nullptr;
OptionRecord options;
VelmarEnvType VelmarEnv;
short ApplicationResource = -1;
