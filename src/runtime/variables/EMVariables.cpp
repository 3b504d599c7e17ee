// The experiment's variable table and its predefined variables.
#include "runtime/variables/EMVariables.h"

#include <cstddef>

#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/RunControl.h"
#include "runtime/expressions/ExprEval.h"
#include "runtime/expressions/ExprParse.h"
#include "runtime/variables/VarMessages.h"
#include "runtime/variables/VarTypes.h"

// The 'dfld' "RT" lays these fields out packed; the host record must agree.
static_assert(offsetof(DataRecord, time) == 12 && offsetof(DataRecord, IDEVdata) == 16 && sizeof(DataRecord) == 24,
              "the response template describes DataRecord field by field");

// Builds and tears down the experiment's variable table together with the type table and
// expression evaluator. The type table must exist before the response list is added, since its
// type is looked up by name.
Variable* EM_Variables = nullptr;
SInt16 EM_TrialNum = 0;

void Init_EM_Variables() {
  init_expr_eval();
  EM_Variables = reinterpret_cast<Variable*>(IMSMalloc(static_cast<SInt32>(sizeof(Variable) * kEMVariablesSize)));
  if (!EM_Variables) return;
  init_vartable(EM_Variables, kEMVariablesSize, IMSMalloc, IMSRealloc, IMSFree);
  // Without its info block the table is unusable, so it is freed and EM_Variables returns to null,
  // which GetExperimentVariables checks.
  if (!VarTableInfo(EM_Variables)) {
    IMSFree(EM_Variables);
    EM_Variables = nullptr;
    return;
  }
  init_type_table();
  struct Predefined {
    short nameSlot;
    void* value;
  };
  const Predefined counters[] = {{EMVMTNVN, &EM_TrialNum},
                                 {EMVMRSTNN, &RunStartTrialNum},
                                 {EMVMRNTN, &RunNumTrials},
                                 {EMVMBSTNN, &BlockStartTrialNum},
                                 {EMVMBNTN, &BlockNumTrials}};
  SInt16 slot = VarTableInfo(EM_Variables)->first_free;
  // Each variable is given its counter's address, not a number.
  for (const Predefined& p : counters) set_variable(EM_Variables, slot++, p.value, INT, VarMessage(p.nameSlot), 0, 1, 0);
  set_variable(EM_Variables, slot++, Experiment.Data, get_type_num(VarMessage(EMVMRLTN)), VarMessage(EMVMRN), 0, 1, 0);
  // Moves past the predefined variables, so declared ones start after them: five counters and the
  // response list take six slots, 3 to 8, leaving 9 free.
  VarTableInfo(EM_Variables)->first_free = slot;
  set_expr_malloc(IMSMalloc);
}

void Free_EM_Variables() {
  if (EM_Variables) {
    // Closed before its block is freed, because closing still reads the table.
    close_vartable(EM_Variables);
    IMSFree(EM_Variables);
    EM_Variables = nullptr;
  }
  close_type_table();
  close_expr_eval();
  set_expr_malloc(nullptr);
}
