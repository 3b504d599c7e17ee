// The experiment's variable table, `EM_Variables`: 512 records in the
// compiled experiment's zone, made when the experiment opens with the
// type table, the expression evaluator and the predefined variables
// (TRUE, FALSE, the trial number, the run and block positions and the
// response list in slots 1 to 8).
#pragma once

#include "runtime/variables/VarTable.h"

constexpr SInt16 kEMVariablesSize = 512;
// The first slot after the predefined variables.
constexpr SInt16 kFirstDeclaredSlot = 9;

extern Variable* EM_Variables;
// The current trial number, shown as the variable "TrialNum".
extern SInt16 EM_TrialNum;

void Init_EM_Variables();
void Free_EM_Variables();
