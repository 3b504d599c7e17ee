// The evaluator's list operations: "Next", "GetCurrent", "Access",
// "CurrentIndex", "ListWeight", "EntryName", "ListSize", the item operator
// ".", the history functions "GetPrevCurrent" and "PrevCurrentIndex", the
// views "Map", "Sublist", "Column", "Row", "Diag", and the list actions
// "SetCurrent" and "ResetList". Each is applied to value i of the first
// operand (a) and value j of the second (b) inside the combination loop.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/values/EvaluatorInternal.h"

// Whether the code is one of the above.
bool IsListOperatorCode(SInt16 code);
// Fetches the operands of such a code into `s`; false when a wanted operand
// gave no value.
bool FetchListOperands(SInt16 code, SInt16 type, char* token, EvalState& s, GrabRec* theRec);
OpResult ListOperation(SInt16 code, char* token, EvalState& s, SInt16 i, SInt16 j, SInt16* which,
                       GrabRec* theRec);
