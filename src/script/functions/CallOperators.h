// The evaluator's rows for the built-in functions and the reference, list,
// condition, item, assignment, call and action codes that the core
// evaluator does not compute itself: "If", "..", "~", "Evaluate", "GCD",
// "LCM", "Date", "Time", "Inherited", "f^", inline entries and function
// calls ("name(...)", "name[...]", "**", "*!", bracketed groups), the dialog
// calls, "Iterate", "Null", "RandSeed", the crossings, "ResetAll", the edit
// actions and "=" (list rows: ListOperators).
//
// The evaluator asks `IsBuiltinCode` whether a code is computed here; for
// such a code `FetchBuiltinOperands` takes the place of its own operand
// fetch and `BuiltinOperation` of its operation, inside the combination
// loop and with its delivery.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/values/EvaluatorInternal.h"

bool IsBuiltinCode(SInt16 code);
// Fetches the operands the code needs into `s`; false when a wanted operand
// gave no value.
bool FetchBuiltinOperands(SInt16 code, SInt16 type, char* token, EvalState& s, GrabRec* theRec);
// The operation on value i of the first operand and value j of the second.
OpResult BuiltinOperation(SInt16 code, char* token, EvalState& s, SInt16 i, SInt16 j, SInt16* which,
                          GrabRec* theRec);

// The edit actions (AppendTok, DeleteTok, DeleteAllToks).
bool IsEditActionCode(SInt16 code);
OpResult EditAction(SInt16 code, EvalState& s, SInt16 i, GrabRec* theRec);
