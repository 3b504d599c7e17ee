// The LOG file every subsystem writes its trace lines to. The shell opens
// and closes it; null while no LOG is kept, so every writer checks first.
#pragma once

#include <cstdio>

extern FILE* LogFP;  // the open LOG file, or null
