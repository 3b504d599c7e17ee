// Writing the variables declared with "update" back into the script
// entries of their names, so the script keeps their last values.
#pragma once

#include "runtime/variables/VarTable.h"
#include "runtime/variables/VarTypes.h"
#include "script/model/ZYMxConfigStructure.h"

// Writes back every variable of `table` marked for it, in slot order.
void WriteVarTableToScript(Variable* table);
// The same after an assignment: only the variables whose values differ
// from what this call last wrote of them, so the script ends as above.
// A full write above, or the table's close, makes it write all again.
void WriteChangedVarsToScript(Variable* table);
void ForgetWrittenVars(Variable* table);
// Writes one variable into the entry of its name; a missing entry is a
// warning (OK goes on, Cancel abandons what wrote back).
void WriteVarToScript(Variable* var);
// Writes a value of `type` into `entry`.
void write_value_to_script(const void* value, SInt16 type, const VarTypeRec* typeRec, EntryRef* entry);

// Write-back passes so far (either call above).
extern SInt32 g_VarWriteBackCalls;
