// Conversions between the scalar types and the text forms of values.
#include "runtime/variables/VarValues.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarMessages.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarWriteBack.h"

namespace {

char textBuffer[kStringValueSize];

// The whole-number part of a Float as its low 32 bits. Truncating a Float
// that does not fit an integer is undefined in C++, so the reduction is
// done in double, where every Float's whole part is exact.
UInt32 FloatLowBits(float f) {
  if (!std::isfinite(f)) return 0;
  const double whole = std::trunc(static_cast<double>(f));
  const double reduced = std::fmod(whole, 4294967296.0);
  return static_cast<UInt32>(static_cast<SInt64>(reduced));
}

// Reads a whole number as "%ld" would: blanks, a sign, digits, stopping at
// anything else. False when no digit was read.
bool ReadWhole(const char* str, SInt64* out) {
  char* end = nullptr;
  const long long v = std::strtoll(str, &end, 10);
  if (end == str) return false;
  *out = v;
  return true;
}

void* ConversionError() {
  VarDataError(VarMessage(EMVMTCE));
  return nullptr;
}

}  // namespace

void* convert_value_type(const void* val, SInt16 from_type, SInt16 to_type, void* space, VarMallocProc allocProc) {
  if (from_type == NULLTYPE) {
    VarDataError(VarMessage(EMVMCCUV));
    return nullptr;
  }
  if (to_type == NULLTYPE) {
    VarDataError(VarMessage(EMVMCCTNT));
    return nullptr;
  }
  if (from_type == to_type) {
    if (!space) return const_cast<void*>(val);
    if (from_type == CHAR || from_type == INT || from_type == LONGINT || from_type == FLOAT) {
      std::memcpy(space, val, static_cast<size_t>(get_type_size(from_type)));
      return space;
    }
    return ConversionError();
  }
  if (from_type > kLastScalarType || to_type > kLastScalarType || from_type == SERIALIN || to_type == SERIALIN)
    return ConversionError();
  if (from_type == STRING) return ConversionError();
  if (to_type == STRING && from_type != CHAR) return ConversionError();

  void* out = space;
  if (!out) {
    const SInt32 size = (to_type == LONGINT || to_type == FLOAT) ? 4 : 2;
    out = allocProc ? allocProc(size) : nullptr;
    if (!out) return nullptr;
  }
  // The source as a whole number (Character, Integer, Long_Integer) or a Float.
  SInt32 whole = 0;
  float real = 0;
  switch (from_type) {
    case CHAR:
      whole = *static_cast<const SInt8*>(val);
      break;
    case INT:
      whole = *static_cast<const SInt16*>(val);
      break;
    case LONGINT:
      whole = *static_cast<const SInt32*>(val);
      break;
    case FLOAT:
      real = *static_cast<const float*>(val);
      whole = static_cast<SInt32>(FloatLowBits(real));
      break;
    default:
      break;
  }
  switch (to_type) {
    case CHAR:
      *static_cast<SInt8*>(out) = static_cast<SInt8>(whole);
      break;
    case STRING:
      static_cast<char*>(out)[0] = static_cast<char>(whole);
      static_cast<char*>(out)[1] = 0;
      break;
    case INT:
      *static_cast<SInt16*>(out) = static_cast<SInt16>(whole);
      break;
    case LONGINT:
      *static_cast<SInt32*>(out) = whole;
      break;
    case FLOAT:
      *static_cast<float*>(out) = static_cast<float>(whole);
      break;
    default:
      break;
  }
  return out;
}

char* value_to_string(const void* v, SInt16 type) {
  switch (type) {
    case CHAR:
      std::snprintf(textBuffer, sizeof textBuffer, "%c", *static_cast<const char*>(v));
      break;
    case STRING:
    case SERIALIN: {
      const size_t n = strnlen(static_cast<const char*>(v), kStringValueSize - 1);
      std::memmove(textBuffer, v, n);
      textBuffer[n] = 0;
      break;
    }
    case INT:
      std::snprintf(textBuffer, sizeof textBuffer, "%hd", *static_cast<const SInt16*>(v));
      break;
    case LONGINT:
      std::snprintf(textBuffer, sizeof textBuffer, "%ld", static_cast<long>(*static_cast<const SInt32*>(v)));
      break;
    case FLOAT:
      std::snprintf(textBuffer, sizeof textBuffer, "%f", static_cast<double>(*static_cast<const float*>(v)));
      break;
    default:
      // An empty text rather than the last one, which belongs to another value.
      textBuffer[0] = 0;
      VarProgramError(VarMessage(EMVMUTCVTS));
      break;
  }
  return textBuffer;
}

SInt16 value_from_string(void* val, SInt16 type, const char* str) {
  SInt64 whole = 0;
  bool ok = true;
  switch (type) {
    case CHAR:
      ok = str[0] != 0;
      if (ok) *static_cast<char*>(val) = str[0];
      break;
    case STRING:
    case SERIALIN: {
      const size_t n = strnlen(str, kStringValueSize - 1);
      std::memmove(val, str, n);
      static_cast<char*>(val)[n] = 0;
      break;
    }
    case INT:
      ok = ReadWhole(str, &whole);
      if (ok) *static_cast<SInt16*>(val) = static_cast<SInt16>(whole);
      break;
    case LONGINT:
      ok = ReadWhole(str, &whole);
      if (ok) *static_cast<SInt32*>(val) = static_cast<SInt32>(whole);
      break;
    case FLOAT: {
      char* end = nullptr;
      const float f = std::strtof(str, &end);
      ok = end != str;
      if (ok) *static_cast<float*>(val) = f;
      break;
    }
    default:
      ok = false;
      break;
  }
  if (!ok) VarDataErrorf(EMVMUTRSIV, str, type_display_name(type));
  return ok ? 1 : 0;
}

void SetVarValue(Variable* Table, const char* varname, const void* value, SInt16 from_type) {
  const SInt16 slot = var_name_to_index(varname, Table);
  if (slot == 0) {
    VarDataErrorf(EMVMNSVFP, varname ? varname : "");
    return;
  }
  Variable* var = &Table[slot];
  if (IsConstantName(var->name)) {
    VarDataError(VarMessage(EMVMCRAC));
    return;
  }
  if (var->read_only) {
    VarDataError(VarMessage(EMVMCRAOV));
    return;
  }
  if (var->type > kLastScalarType || from_type > kLastScalarType) {
    VarDataErrorf(EMVMCCVT, type_display_name(var->type), var->name, type_display_name(from_type));
    return;
  }
  // The text buffer is static; reading it into the variable comes next and
  // prints nothing, so it is not overwritten in between.
  const char* text = value_to_string(value, from_type);
  if (!value_from_string(var->value, var->type, text)) return;
  VarTableInfo(Table)->changed = 1;
  g_VariableChangeExists = 1;
  if (var->write_back_to_script) WriteBackAssignment(Table);
}
