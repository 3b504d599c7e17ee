// The script's own types and variables: the entries that the experiment's
// "ExpTypes" and "ExpVariables" name become types of the type table and
// variables of `EM_Variables`, with their first values read from the
// script. Writing values back is in VarWriteBack.h.
#pragma once

#include "runtime/variables/VarTable.h"
#include "runtime/variables/VarTypes.h"
#include "script/model/ZYMxConfigStructure.h"

// A named type for each entry the attribute `types` refers to.
void GetExperimentTypes(EntryRef* types);
// A variable of the experiment's table for each entry the attribute
// `variables` refers to, then one write-back.
void GetExperimentVariables(EntryRef* variables);
// Reads the type description of `entry` (its first value and its
// sub-attributes): a known type's number, or a new array, list or record
// type, named after the entry when `use_name` is set. A bad description
// is reported with Cancel alone; NULLTYPE when that returns.
SInt16 MakeTypeFromEntry(EntryRef* entry, SInt16 use_name);
// Reads the first value of variable `index` of `table` from `entry`.
void InitVarFromScript(Variable* table, SInt16 index, EntryRef* entry);
// Reads a value of `type` from `entry` into `val` (for a list, the list
// itself); what the script does not give is left as it is.
void init_value_from_script(void* val, SInt16 type, const VarTypeRec* typeRec, EntryRef* entry);

// The write-back word test of "update": false for none, "0", or the false
// word in any letter case.
bool DeclaredForWriteBack(const char* update);
