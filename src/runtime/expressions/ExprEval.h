// The evaluator of compiled expressions: a stack machine over the element
// array, with a scratch table of 32 records (record 0 its header) for
// intermediate results and a 5,000-byte zone for their values. Both and
// the 64-element stack are made once and only reset by each evaluation,
// which allocates nothing else: it runs in the trial loop between reads
// of the clock. A scratch result is valid until the next evaluation.
//
// Limits, each refused as a malformed expression: 31 operators, 64
// pending operands, 5,000 bytes of intermediate values.
#pragma once

#include "foundations/memory/ExpZone.h"
#include "foundations/messages/ErrorRecovery.h"
#include "runtime/expressions/ExprElements.h"
#include "runtime/variables/VarTable.h"

constexpr SInt16 kEvalStackSize = 64;
constexpr SInt16 kScratchRecords = 32;
constexpr SInt32 kEvalZoneSize = 5000;

extern Stack* EM_expr_eval_stack;
extern Variable scratch_table[kScratchRecords];
extern VarTableInfoRec scratch_table_info_rec;
extern ExpZoneRec* expr_eval_zone;
// The caller's description of what is evaluated, quoted by every message.
extern const char* eval_context;

void init_expr_eval();
void close_expr_eval();

// Evaluates `the_pExp` against `vars`. `*result` is the result record: an
// entry of `vars` when the expression is one name or literal (`*is_temp`
// 0), else a scratch record (1). After a data error that nothing cancelled
// `*result` is null; after a program error answered OK it is a read-only
// Integer 0.
void expr_eval(const ExprElem* the_pExp, Variable* vars, Variable** result, SInt16* is_temp,
               const char* msg_string);
// Evaluates `expr` and stores the result, read through its printed form,
// in `value` as `to_type`: 0, or 1 when there was no result.
SInt16 get_expr_value(Variable* Table, void* value, SInt16 to_type, const ExprElem* expr);
// Shows an evaluation message with the context, logged; answers the button.
short EvalError(const char* msg, const char* header, short icon, unsigned short control);
