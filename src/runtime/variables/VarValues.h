// Values of the scalar types: conversion between them, their text forms,
// and assignment of any scalar to a named variable through its text.
#pragma once

#include "runtime/variables/VarTable.h"

// The value converted to `to_type`, in `space` when given (it must hold a
// value of that type; a String takes 2 bytes for one character), else in
// a new block from `allocProc`. Null after a reported conversion error.
void* convert_value_type(const void* val, SInt16 from_type, SInt16 to_type, void* space, VarMallocProc allocProc);

// Reads `str` into the value: 1 on success, 0 after a reported error.
// Texts longer than 255 characters are cut for String and Serial_In;
// whole numbers too large for the type keep their low bits.
SInt16 value_from_string(void* val, SInt16 type, const char* str);
// The value's text in a buffer of 256 bytes that the next call overwrites;
// a type without a text form is a program error and gives "".
char* value_to_string(const void* v, SInt16 type);

// Assigns a scalar of `from_type` to the variable named `varname`
// through its printed form, refusing what `change_variable` refuses.
void SetVarValue(Variable* Table, const char* varname, const void* value, SInt16 from_type);
