// Writing the variables declared with "update" back into the script
// entries of their names, so the script keeps their last values.
#pragma once

#include "runtime/variables/VarTable.h"
#include "runtime/variables/VarTypes.h"
#include "script/model/ZYMxConfigStructure.h"

// Writes back every variable of `table` marked for it, in slot order.
void WriteVarTableToScript(Variable* table);
// Writes one variable into the entry of its name; a missing entry is a
// warning (OK goes on, Cancel abandons what wrote back).
void WriteVarToScript(Variable* var);
// Writes a value of `type` into `entry`.
void write_value_to_script(const void* value, SInt16 type, const VarTypeRec* typeRec, EntryRef* entry);

// Calls of WriteVarTableToScript so far.
extern SInt32 g_VarWriteBackCalls;
