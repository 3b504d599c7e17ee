// The compiler of run-time expressions: text to a post-order array of
// elements (ExprElements.h), resolving names to variable slots and making
// every literal a read-only constant of the variable table.
//
// Grammar, loosest first; every two-operand rule splits at its first
// operator and parses the right side by itself again, so operators group
// to the right (10-3-2 is 10-(3-2)):
//   or    := and [ "||" or ]
//   and   := not [ "&&" and ]
//   not   := ( "!" | "USBBBOXCOMM" ) not | rel
//   rel   := arith [ ( ">" "<" "=" "==" ">=" "!=" "<=" ) rel ]
//   arith := term [ ( "+" | "-" ) arith ]
//   term  := datum [ ( "*" | "/" | "%" ) term ]
//   datum := constant | record [ "." index ] ; record := value { "->" field }
// The working state is static: the compiler is not re-entrant.
#pragma once

#include "runtime/expressions/ExprElements.h"
#include "runtime/variables/VarTable.h"

using ExprMallocProc = Ptr (*)(SInt32 size);

// The compiled array (its owner frees it with the allocator installed), or
// null after a reported error that nothing cancelled. Errors are reported
// with a cancelling message, which unwinds to the caller's shelter.
ExprElem* expr_parse(const char* expr_string, Variable* vars);
// Where compiled arrays come from; null puts the general allocator back.
void set_expr_malloc(ExprMallocProc proc);
// The letter of a USB Button Box command name (any case), or 0.
char GetUSBBBoxCommand(const char* name);

// The serial number of the next literal constant: one program-wide counter
// from 1, never reset, so constant names never repeat within a run.
extern SInt16 g_ExprConstantSerial;
