// Writing the variables marked "update" back into the script.
//
// Minimal form until the declarations are read from the script: nothing
// is written yet; it only counts its calls, which tests read.
#pragma once

#include "runtime/variables/VarTable.h"

void WriteVarTableToScript(Variable* table);

// Calls of WriteVarTableToScript so far.
extern SInt32 g_VarWriteBackCalls;
