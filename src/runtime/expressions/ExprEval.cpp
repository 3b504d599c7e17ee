// The evaluator's machine: set-up, the element loop, the stack, the
// scratch table and zone, and its messages.
#include "runtime/expressions/ExprEval.h"

#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "runtime/expressions/ExprEvalInternal.h"
#include "runtime/variables/VarMessages.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"

// Runs a post-order element array on a stack: names and literals are pushed as they stand, and
// each operator pops its operands, puts its value in a new scratch record and pushes an element
// naming that record. The stack, scratch table, zone and current variable table are shared
// globals, so init_expr_eval must come first and one evaluation must end before another begins.
// Failures at any depth of operator code throw EvalAbandoned, which expr_eval alone catches and
// turns into a zero or null result.
Stack* EM_expr_eval_stack = nullptr;
Variable scratch_table[kScratchRecords];
VarTableInfoRec scratch_table_info_rec = {kScratchRecords, 1, 0, nullptr, nullptr, nullptr};
ExpZoneRec* expr_eval_zone = nullptr;
const char* eval_context = nullptr;

namespace expr_eval_internal {

namespace {

Variable* currentVars = nullptr;
SInt32 zoneUsed = 0;
// Static storage, because the caller still reads this zero after the failed evaluation has
// returned.
SInt16 zeroValue = 0;
Variable zeroResult = {nullptr, &zeroValue, INT, 0, 1, 0};

void Push(ExprElem e) {
  Stack* s = EM_expr_eval_stack;
  if (s->top == s->max) ProgramFail(EMVMEBE);
  push(e, s);
}

SInt32 Depth() { return static_cast<SInt32>(EM_expr_eval_stack->top - EM_expr_eval_stack->bottom); }

ExprElem Pop() {
  if (Depth() == 0) ProgramFail(EMVMEBE);
  return pop(EM_expr_eval_stack);
}

}  // namespace

// The throw is reached only when the report returns. It relies on the try block in expr_eval, so
// operator code may call this only during an evaluation.
void ProgramFail(short slot) {
  EvalError(VarMessage(slot), ProgramErrorHeader(), 11, ALLOW_EXIT | ALLOW_OK | ALLOW_CANCEL | OK_DEFAULT);
  throw EvalAbandoned{true};
}

void DataFail(short slot) {
  EvalError(VarMessage(slot), RunErrorHeader(), 0, ALLOW_CANCEL | CANCEL_DEFAULT);
  throw EvalAbandoned{false};
}

// Shows no message of its own; used where a conversion or an allocation gave a null pointer.
void NoResult() { throw EvalAbandoned{false}; }

Variable* Operand(ExprElem e) {
  const SInt16 slot = ElemOperand(e);
  switch (ElemKind(e)) {
    case REAL_VAR:
      // Slot 0 is the table's header, so valid slots run from 1 to first_free - 1.
      if (slot >= 1 && slot < VarTableInfo(currentVars)->first_free) return &currentVars[slot];
      break;
    case SCRATCH_VAR:
      if (slot >= 1 && slot < scratch_table_info_rec.first_free) return &scratch_table[slot];
      break;
    default:
      break;
  }
  ProgramFail(EMVMEBE);
}

Variable* NewScratch(SInt16* slot) {
  // Slots 1 to 31 are handed out and none is given back before the next evaluation, so even a
  // finished intermediate result counts against the limit.
  if (scratch_table_info_rec.first_free >= kScratchRecords) ProgramFail(EMVMEBE);
  *slot = scratch_table_info_rec.first_free++;
  Variable* v = &scratch_table[*slot];
  *v = {};
  return v;
}

Ptr ScratchAlloc(SInt32 size) {
  // What the zone spends on the block: its header and trailer, and the
  // payload rounded to 8 bytes.
  const SInt32 need = ((size + 7) & ~7) + kZoneBlockOverhead;
  // Counted before the allocation, so that running out is reported as a malformed expression. A
  // 2-byte Integer costs 8 bytes plus the block overhead.
  if (zoneUsed + need > kEvalZoneSize) ProgramFail(EMVMEBE);
  zoneUsed += need;
  auto p = static_cast<Ptr>(ExpZoneMalloc(expr_eval_zone, size));
  if (!p) NoResult();
  return p;
}

}  // namespace expr_eval_internal

using namespace expr_eval_internal;

void init_expr_eval() {
  // Makes a repeated set-up release the earlier stack and zone first.
  close_expr_eval();
  EM_expr_eval_stack = newstack(kEvalStackSize);
  expr_eval_zone = NewExpZone(kEvalZoneSize);
  scratch_table[0] = {};
  scratch_table[0].name = reinterpret_cast<char*>(&scratch_table_info_rec);
  scratch_table_info_rec.first_free = 1;
}

void close_expr_eval() {
  if (EM_expr_eval_stack) killstack(EM_expr_eval_stack);
  EM_expr_eval_stack = nullptr;
  if (expr_eval_zone) CloseExpZone(expr_eval_zone);
  expr_eval_zone = nullptr;
}

void expr_eval(const ExprElem* the_pExp, Variable* vars, Variable** result, SInt16* is_temp,
               const char* msg_string) {
  // Only the pointer is kept, so the string must outlive every message that may quote it.
  eval_context = msg_string;
  *result = nullptr;
  if (is_temp) *is_temp = 1;
  MENTOVA_ASSERT(the_pExp != nullptr);
  MENTOVA_ASSERT(EM_expr_eval_stack != nullptr && expr_eval_zone != nullptr);
  if (!the_pExp || !vars || !EM_expr_eval_stack || !expr_eval_zone) return;
  currentVars = vars;
  // From here on the values of the previous scratch result are gone. The zone and its byte count
  // must be reset together.
  InitExpZone(expr_eval_zone);
  zoneUsed = 0;
  scratch_table_info_rec.first_free = 1;
  zerostack(EM_expr_eval_stack);
  try {
    for (const ExprElem* p = the_pExp; *p; ++p) {
      const ExprElem e = *p;
      switch (ElemKind(e)) {
        case ARITH_UNARY_OP: {
          const ExprElem operand = Pop();
          Push(EvalArithUnary(ElemOperand(e), operand));
          break;
        }
        case DATA_UNARY_OP:
          Pop();
          ProgramFail(EMVMEBE);
        case ARITH_BINARY_OP:
        case DATA_BINARY_OP: {
          // Both operands, or the array is malformed.
          if (Depth() < 2) ProgramFail(EMVMEBE);
          // The right operand was pushed last and so comes off first; for a - b the stack holds a
          // below b.
          const ExprElem right = Pop();
          const ExprElem left = Pop();
          Push(ElemKind(e) == ARITH_BINARY_OP ? EvalArithBinary(ElemOperand(e), left, right)
                                              : EvalDataBinary(ElemOperand(e), left, right));
          break;
        }
        case REAL_VAR:
        case SCRATCH_VAR:
        case RECORD_SELECTOR:
          Push(e);
          break;
        default:
          ProgramFail(EMVMEBE);
      }
    }
    const ExprElem last = Pop();
    // A well-formed expression leaves exactly one value: two names without an operator would leave
    // a depth of 1 here. A bare field selector is no value either.
    if (Depth() != 0 || ElemKind(last) == RECORD_SELECTOR) ProgramFail(EMVMEBE);
    *result = Operand(last);
    if (is_temp) *is_temp = ElemKind(last) == REAL_VAR ? 0 : 1;
  } catch (const EvalAbandoned& abandoned) {
    *result = abandoned.zeroResult ? &zeroResult : nullptr;
    if (is_temp) *is_temp = 1;
  }
  // An abandoned evaluation can leave operands behind.
  zerostack(EM_expr_eval_stack);
}

SInt16 get_expr_value(Variable* Table, void* value, SInt16 to_type, const ExprElem* expr) {
  Variable* result = nullptr;
  expr_eval(expr, Table, &result, nullptr, nullptr);
  // Null after a data error. A program error answered OK arrives here as Integer 0 and is
  // converted like any other result.
  if (!result) return 1;
  const char* text = value_to_string(result->value, result->type);
  if (result->type == NULLTYPE || result->type > kLastScalarType) return 1;
  return value_from_string(value, to_type, text) ? 0 : 1;
}

short EvalError(const char* msg, const char* header, short icon, unsigned short control) {
  char text[256];
  if (eval_context)
    std::snprintf(text, sizeof text, VarMessage(EMVMEE), msg, eval_context);
  else
    std::snprintf(text, sizeof text, VarMessage(EMVMEENC), msg);
  return MsgPrint(header, icon, text, control, LogFP);
}
