// The run-time's action table: the built-in action functions that scripts
// name in action lists and that the scheduler calls for event onsets and
// ends, and the lookups between a script name and a function. A row's index
// is also the slot of its script name in the constant list
// EM_FUNCTION_NAMES.
//
// The functions of the rows are in EventActions.* and BuiltinActions.*.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/QORX.h"

// Rows of `FunctionTable`.
enum : SInt16 {
  RUN_EVENT = 0,
  END_EVENT = 1,
  ABORT_EVENT = 2,
  SCHEDULE_EVENT = 3,
  UNSCHEDULE_EVENT = 4,
  CHANCE_EVENT = 5,
  SHOW_STIM = 6,
  CLEAR_STIM = 7,
  RT = 8,
  FEEDBACK = 9,
  REMOVE_ACT = 10,
  QUIT_TRIAL = 11,
  SET_VAR = 12,
  NEW_LIST_ITEM = 13,
  REMOVE_FROM_LIST = 14,
  APPEND_TO_LIST = 15,
  QORX_FUNC = 16,  // stands for every action procedure of a device or extension
  NUM_FUNCS = 17,
};

// One row. Parameter letters: 'e' an event of the trial, 's' a string
// parameter's index, 'E' a run-time expression.
struct FuncTable {
  EMActionProc ptr;
  const char* name;  // the script name, from EM_FUNCTION_NAMES
  SInt16 paramc;     // the most parameters the action takes
  const char* params;
};

extern FuncTable FunctionTable[NUM_FUNCS];
extern const SInt16 NumFuncs;

// Refills every row's name from EM_FUNCTION_NAMES; called at each
// experiment set-up, before any action is resolved by name.
void InitFunctionTable();

// The row of the action named `name` (case-insensitive); else 16 with the
// owner of a procedure of that name in `*proc`: an output device, an input
// device, or an extension of group 'ACTN', asked in that order. -1 after
// reporting an empty name or one that nothing offers.
SInt16 GetFunctionRef(const char* name, QORXprocSpec* proc);
// The script name of a row's function; null after a report.
const char* GetFunctionName(EMActionProc func_ptr);
