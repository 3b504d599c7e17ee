// The elements of a compiled expression: 32 bits each, the upper 16 the
// element's kind, the lower 16 its operand as a signed number. A compiled
// expression is its elements in post-order followed by a 0 element, which
// no real element can be (slot 0 of a variable table is its header).
#pragma once

#include "platform/base/Types.h"

using ExprElem = UInt32;

enum : SInt16 {
  REAL_VAR = 0,         // slot of a variable or constant of the table
  SCRATCH_VAR = 1,      // slot of the evaluator's scratch table
  ARITH_BINARY_OP = 2,
  ARITH_UNARY_OP = 3,
  DATA_BINARY_OP = 4,
  DATA_UNARY_OP = 5,    // never produced
  RECORD_SELECTOR = 6,  // field number, or 0 for a list's count
  ARRAY_INDEX = 7,      // never produced
  NUM_ELEM_TYPES = 8,
};

// Two-operand operators.
enum : SInt16 {
  ADD = 0,
  SUB = 1,
  MUL = 2,
  DIV = 3,
  EQ = 4,
  GEQ = 5,
  LEQ = 6,
  GT = 7,
  LT = 8,
  MOD = 9,
  NEQ = 10,
  AND = 11,
  OR = 12,
  TOTAL_NUMERIC_BINARY_OPS = 13,
};

// One-operand operators.
enum : SInt16 {
  NOT = 0,
  USB_BBOXCOM = 1,
  TOTAL_NUMERIC_UNARY_OPS = 2,
};

// Data operators.
enum : SInt16 {
  ARRAY_REF = 0,
  RECORD_SELECT = 1,
  TOTAL_DATA_BINARY_OPS = 2,
};

constexpr ExprElem MakeElem(SInt16 kind, SInt16 operand) {
  return static_cast<ExprElem>(static_cast<UInt16>(kind)) << 16 | static_cast<UInt16>(operand);
}
constexpr SInt16 ElemKind(ExprElem e) { return static_cast<SInt16>(e >> 16); }
constexpr SInt16 ElemOperand(ExprElem e) { return static_cast<SInt16>(e & 0xFFFF); }
