// Shared by the evaluator's machine (ExprEval.cpp) and its operators
// (ExprOperators.cpp); not for callers.
#pragma once

#include "runtime/expressions/ExprEval.h"

namespace expr_eval_internal {

// Ends an evaluation: `zeroResult` after a program error answered OK,
// otherwise after a data error that nothing cancelled (no result).
struct EvalAbandoned {
  bool zeroResult;
};

// Report and end the evaluation (unless the report itself cancels).
[[noreturn]] void ProgramFail(short slot);
[[noreturn]] void DataFail(short slot);
[[noreturn]] void NoResult();

// The record an operand element designates; anything else is malformed.
Variable* Operand(ExprElem e);
// The next scratch record, cleared, and its slot.
Variable* NewScratch(SInt16* slot);
// A block of the evaluation zone, within its 5,000 bytes.
Ptr ScratchAlloc(SInt32 size);

ExprElem EvalArithBinary(SInt16 op, ExprElem left, ExprElem right);
ExprElem EvalArithUnary(SInt16 op, ExprElem operand);
ExprElem EvalDataBinary(SInt16 op, ExprElem left, ExprElem right);

}  // namespace expr_eval_internal
