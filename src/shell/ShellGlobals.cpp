// The shell's globals read by the lower subsystems.
#include "shell/ShellGlobals.h"

FILE* LogFP = nullptr;
OptionRecord options;
VelmarEnvType VelmarEnv;
short ApplicationResource = -1;
short break_hit = 0;
short CurrentInChange = 0;
short run_one_trial_flag = 0;
