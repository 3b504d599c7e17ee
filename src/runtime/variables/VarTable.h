// Variable tables: arrays of `Variable` records whose record 0 is a header
// pointing at the table's `VarTableInfoRec`. The experiment's table holds
// the predefined variables, the declared ones, the input devices' records
// and the literal constants of compiled expressions; records are never
// removed. Also assignment (`change_variable`).
#pragma once

#include "platform/base/Types.h"

using VarMallocProc = Ptr (*)(SInt32 size);
using VarReallocProc = Ptr (*)(Ptr ptr, SInt32 size);
using VarFreeProc = void (*)(LogicalAddress ptr);

struct Variable {
  char* name;   // a literal constant's begins with kConstantMark; scratch results have none
  void* value;  // the value's storage; for a list type the ZYMList itself
  SInt16 type;
  UInt8 free_ok : 1;               // the table frees the value when it is closed
  UInt8 read_only : 1;             // assignments are refused
  UInt8 write_back_to_script : 1;  // the value goes back into the script after each change
};

struct VarTableInfoRec {
  SInt16 size;        // records, the header included
  SInt16 first_free;  // the first record not in use
  UInt8 changed : 1;  // set by every change of a value
  VarMallocProc vmalloc;
  VarReallocProc vrealloc;
  VarFreeProc vfree;
};

// The first byte of a literal constant's name.
constexpr char kConstantMark = 0x01;

// Set by every assignment; the run control clears it after each trial.
extern Boolean g_VariableChangeExists;

inline VarTableInfoRec* VarTableInfo(Variable* T) { return reinterpret_cast<VarTableInfoRec*>(T[0].name); }
inline bool IsConstantName(const char* name) { return name && name[0] == kConstantMark; }

// Makes the header and the records "TRUE" (1) and "FALSE" (2).
void init_vartable(Variable* T, SInt16 size, VarMallocProc mallocProc, VarReallocProc reallocProc,
                   VarFreeProc freeProc);
// Frees every name, every value the table owns (lists as lists) and the
// header; the caller frees the array.
void close_vartable(Variable* T);
// Fills record `slot`; `first_free` is the caller's to move.
void set_variable(Variable* T, SInt16 slot, void* P, SInt16 type, const char* name, UInt8 free_ok, UInt8 read_only,
                  UInt8 write_back);
// 1 when record `first_free` may be used; otherwise the full table is
// reported (a cancelling message) and 0 answered.
SInt16 vartable_has_room(Variable* T);
// A new variable with fresh storage at `first_free`: its slot, or 0 when
// the table is full or memory failed.
SInt16 make_variable(Variable* table, const char* name, SInt16 type, UInt8 writeback);
// The lowest slot whose name equals `name` (case-insensitive), or 0.
SInt16 var_name_to_index(const char* name, Variable* table);
// The lowest constant of that type and value, or 0.
SInt16 find_const(Variable* table, SInt16 type, const void* value);
// Assigns the value of `new_var` to `dest`, or reports why not.
void change_variable(Variable* T, Variable* dest, Variable* new_var);
