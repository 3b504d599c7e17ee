// The evaluator's operators: arithmetic, comparison and logic, selection
// of array, list and record elements, and the USB Button Box queries.
#include <cstdio>
#include <cstring>

#include "foundations/messages/Messages.h"
#include "runtime/devices/UsbBoxHooks.h"
#include "runtime/expressions/ExprEvalInternal.h"
#include "runtime/variables/VarMessages.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"

namespace expr_eval_internal {

namespace {

// Whole-number arithmetic of one width, wrapping: computed in 64 bits,
// where no operation of two 32-bit operands overflows, and cut to the
// width (INT32_MIN / -1 wraps instead of trapping).
template <typename T>
void WholeArithmetic(SInt16 op, const void* l, const void* r, void* out) {
  T a, b;
  // Copied bytewise, since an operand may lie at any offset inside a record or array.
  std::memcpy(&a, l, sizeof a);
  std::memcpy(&b, r, sizeof b);
  const SInt64 x = a, y = b;
  SInt64 z = 0;
  switch (op) {
    case ADD:
      z = x + y;
      break;
    case SUB:
      z = x - y;
      break;
    case MUL:
      z = x * y;
      break;
    case DIV:
    case MOD:
      if (y == 0) DataFail(EMVMDBZE);
      // Division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2
      // gives -3 and -7 % 2 gives -1.
      z = op == DIV ? x / y : x % y;
      break;
    default:
      ProgramFail(EMVMEUO);
  }
  // The cut to the operand width is where wrapping happens: Integer 32767 + 1 is 32768 in z and
  // becomes -32768, and Character 100 + 100 becomes -56.
  const T result = static_cast<T>(z);
  std::memcpy(out, &result, sizeof result);
}

void FloatArithmetic(SInt16 op, const void* l, const void* r, void* out) {
  float a, b, z = 0;
  std::memcpy(&a, l, sizeof a);
  std::memcpy(&b, r, sizeof b);
  switch (op) {
    case ADD:
      z = a + b;
      break;
    case SUB:
      z = a - b;
      break;
    case MUL:
      z = a * b;
      break;
    case DIV:
      // Negative zero compares equal to 0.0f and is refused as well.
      if (b == 0.0f) DataFail(EMVMDBZE);
      z = a / b;
      break;
    case MOD:
      // A Float remainder is always 0.0.
      if (b == 0.0f) DataFail(EMVMDBZE);
      z = 0.0f;
      break;
    default:
      ProgramFail(EMVMEUO);
  }
  std::memcpy(out, &z, sizeof z);
}

template <typename T>
bool Relation(SInt16 op, T a, T b) {
  switch (op) {
    case EQ:
      return a == b;
    case NEQ:
      return a != b;
    case GT:
      return a > b;
    case GEQ:
      return a >= b;
    case LT:
      return a < b;
    case LEQ:
      return a <= b;
    default:
      ProgramFail(EMVMEUO);
  }
}

template <typename T>
T Read(const void* v) {
  T x;
  std::memcpy(&x, v, sizeof x);
  return x;
}

// Both values must already have the one type given, which EvalArithBinary ensures by converting
// first. Characters compare as signed bytes, so code 200 reads as -56 and ranks below 0.
bool Compare(SInt16 op, SInt16 type, const void* l, const void* r) {
  switch (type) {
    case CHAR:
      return Relation(op, Read<SInt8>(l), Read<SInt8>(r));
    case INT:
      return Relation(op, Read<SInt16>(l), Read<SInt16>(r));
    case LONGINT:
      return Relation(op, Read<SInt32>(l), Read<SInt32>(r));
    case FLOAT:
      return Relation(op, Read<float>(l), Read<float>(r));
    case STRING:
      // The sign of strcmp is compared with 0, so every relation works on strings: for "abc" and
      // "abd" it is negative, which makes LT true and GEQ false. The order is by byte and so case
      // counts.
      return Relation(op, std::strcmp(static_cast<const char*>(l), static_cast<const char*>(r)), 0);
    default:
      ProgramFail(EMVMEUT);
  }
}

// Strings and compound types have no truth value and end the evaluation as a program error.
bool Truth(SInt16 type, const void* v) {
  switch (type) {
    case CHAR:
      return Read<SInt8>(v) != 0;
    case INT:
      return Read<SInt16>(v) != 0;
    case LONGINT:
      return Read<SInt32>(v) != 0;
    case FLOAT:
      return Read<float>(v) != 0.0f;
    default:
      ProgramFail(EMVMEUT);
  }
}

// Guards every direct read of a value. Lists do not pass through here, because a null list is
// taken as an empty one.
const void* ValueOf(const Variable* v) {
  if (!v->value) ProgramFail(EMVMEBE);
  return v->value;
}

// A new Integer 1 or 0 in `res`.
void SetTruth(Variable* res, bool truth) {
  res->type = INT;
  res->value = ScratchAlloc(2);
  const SInt16 v = truth ? 1 : 0;
  std::memcpy(res->value, &v, sizeof v);
}

// Any type other than INT gets a 4-byte value, so callers pass only INT or LONGINT. An INT keeps
// just the low 16 bits.
void SetWhole(Variable* res, SInt16 type, SInt32 value) {
  res->type = type;
  if (type == INT) {
    res->value = ScratchAlloc(2);
    const auto v = static_cast<SInt16>(value);
    std::memcpy(res->value, &v, sizeof v);
  } else {
    res->value = ScratchAlloc(4);
    std::memcpy(res->value, &value, sizeof value);
  }
}

// A query that gave no value is reported and gives 0; the trial goes on.
void UsbNoValue(Variable* res, const char* what) {
  char text[256];
  std::snprintf(text, sizeof text, VarMessage(EMVMUSBF), what);
  EvalError(text, ConstantString(EM_GENERAL_MESSAGES, EMGMW, "Experiment Warning"), 2, ALLOW_OK | OK_DEFAULT);
  SetWhole(res, LONGINT, 0);
}

// The code is the number of a character, so 71 and 'G' are the same query. Null marks a code that
// UsbQuery must refuse.
const char* UsbCommandText(SInt32 code) {
  switch (code) {
    case '?':
      return "GETMSK";
    case 'B':
      return "GETLOG";
    case 'G':
      return "GETKEY";
    case 'P':
      return "GETPX";
    case 'S':
      return "SERIN";
    case 'T':
      return "GETRTC";
    case 'V':
      return "VCKGET";
    case '[':
      return "SERIN_NOW";
    default:
      return nullptr;
  }
}

void UsbQuery(const Variable* operand, Variable* res) {
  SInt32 code;
  switch (operand->type) {
    case CHAR:
      code = Read<SInt8>(ValueOf(operand));
      break;
    case INT:
      code = Read<SInt16>(ValueOf(operand));
      break;
    case LONGINT:
      code = Read<SInt32>(ValueOf(operand));
      break;
    default:
      ProgramFail(EMVMEUT);
  }
  const char* command = UsbCommandText(code);
  // Refused before the hooks are touched, so an unknown code does not start the clock.
  if (!command) {
    char what[32];
    std::snprintf(what, sizeof what, "code %ld", static_cast<long>(code));
    UsbNoValue(res, what);
    return;
  }
  usbBoxHooks.StartClockIfStopped();
  switch (code) {
    case 'G':
      SetWhole(res, INT, usbBoxHooks.TakeCurrentKey());
      return;
    case 'S':
      res->type = SERIALIN;
      res->value = ScratchAlloc(kStringValueSize);
      // The record is a valid empty string before the hook receives it, and stays one if the hook
      // writes nothing.
      static_cast<char*>(res->value)[0] = 0;
      usbBoxHooks.GetUSBBBoxSerialData(res);
      return;
    case '[':
      SetWhole(res, INT, usbBoxHooks.SerialPortAttached() ? 1 : 0);
      return;
    case 'V':
      // This command has a name but no query behind it: it gives the warning and a 0.
      UsbNoValue(res, command);
      return;
    // Reached by '?', 'B', 'P' and 'T', which share one hook and give a 4-byte result.
    default: {
      SInt32 value = 0;
      // The value is used only when the hook reports success; otherwise the expression goes on
      // with 0.
      if (!usbBoxHooks.QueryValue(command, static_cast<UInt32>(code), &value)) {
        UsbNoValue(res, command);
        return;
      }
      SetWhole(res, LONGINT, value);
      return;
    }
  }
}

// An index as a number: whole-number types by value, a Character by its
// code; anything else is no index.
SInt32 IndexValue(const Variable* index) {
  switch (index->type) {
    case CHAR:
      // Unsigned here, unlike in arithmetic and comparison: code 200 is index 200, not -56.
      return Read<UInt8>(ValueOf(index));
    case INT:
      return Read<SInt16>(ValueOf(index));
    case LONGINT:
      return Read<SInt32>(ValueOf(index));
    default:
      DataFail(EMVMAIMB);
  }
}

}  // namespace

// Brings both operands to one type, then works on raw values of that type. Arithmetic keeps the
// common type, while comparison and logic give an Integer 1 or 0.
ExprElem EvalArithBinary(SInt16 op, ExprElem left, ExprElem right) {
  const Variable* l = Operand(left);
  const Variable* r = Operand(right);
  SInt16 type = l->type;
  const void* lv = ValueOf(l);
  const void* rv = ValueOf(r);
  // Mixed operands: the lower type number is converted to the higher.
  if (l->type < r->type) {
    // Passing ScratchAlloc puts the converted copy in the evaluation zone, where it counts against
    // the byte limit and needs no freeing. The operand's own record is left as it was.
    lv = convert_value_type(lv, l->type, r->type, nullptr, ScratchAlloc);
    type = r->type;
  } else if (r->type < l->type) {
    rv = convert_value_type(rv, r->type, l->type, nullptr, ScratchAlloc);
  }
  // A failed conversion ends the evaluation without a further message from here.
  if (!lv || !rv) NoResult();
  SInt16 slot;
  Variable* res = NewScratch(&slot);
  switch (op) {
    case ADD:
    case SUB:
    case MUL:
    case DIV:
    case MOD: {
      const SInt32 size = type == CHAR ? 1 : type == INT ? 2 : 4;
      // The size above falls back to 4 for any other type, so this check must come before the
      // allocation; it is also what refuses adding two strings.
      if (type != CHAR && type != INT && type != LONGINT && type != FLOAT) ProgramFail(EMVMEUT);
      res->type = type;
      res->value = ScratchAlloc(size);
      if (type == CHAR)
        WholeArithmetic<SInt8>(op, lv, rv, res->value);
      else if (type == INT)
        WholeArithmetic<SInt16>(op, lv, rv, res->value);
      else if (type == LONGINT)
        WholeArithmetic<SInt32>(op, lv, rv, res->value);
      else
        FloatArithmetic(op, lv, rv, res->value);
      break;
    }
    case EQ:
    case NEQ:
    case GT:
    case GEQ:
    case LT:
    case LEQ:
      SetTruth(res, Compare(op, type, lv, rv));
      break;
    case AND:
    case OR: {
      // Both sides were evaluated already: there is no short cut.
      const bool a = Truth(type, lv);
      // A guard therefore protects nothing: with n at 0, n != 0 && 10 / n > 1 still fails, because
      // the division ran before this operator was reached.
      const bool b = Truth(type, rv);
      SetTruth(res, op == AND ? a && b : a || b);
      break;
    }
    default:
      ProgramFail(EMVMEUO);
  }
  // A computed value belongs to no variable, so it must not be assigned to.
  res->read_only = 1;
  return MakeElem(SCRATCH_VAR, slot);
}

ExprElem EvalArithUnary(SInt16 op, ExprElem operand) {
  const Variable* v = Operand(operand);
  SInt16 slot;
  Variable* res = NewScratch(&slot);
  switch (op) {
    case NOT:
      SetTruth(res, !Truth(v->type, ValueOf(v)));
      break;
    case USB_BBOXCOM:
      UsbQuery(v, res);
      break;
    default:
      ProgramFail(EMVMEUO);
  }
  res->read_only = 1;
  return MakeElem(SCRATCH_VAR, slot);
}

// Selects without copying: the new scratch record points into the container's storage. Selections
// can thus be chained, as the record made for a list or array element serves as the container of
// the next field selection.
ExprElem EvalDataBinary(SInt16 op, ExprElem left, ExprElem right) {
  const Variable* container = Operand(left);
  SInt16 slot = 0;
  Variable* res = nullptr;
  if (op == ARRAY_REF) {
    const SInt32 index = IndexValue(Operand(right));
    res = NewScratch(&slot);
    if (is_array(container->type)) {
      // Indexes count from 1. A bad one comes from the values at run time, not from the
      // expression's form, hence a data error.
      if (index < 1 || index > get_array_count(container->type)) DataFail(EMVMAIOOB);
      res->type = get_array_elem_type(container->type);
      // Index 3 in an array of 4-byte elements lies 2 * 4 = 8 bytes from the start. The product is
      // taken in 64 bits so that it cannot overflow.
      res->value = static_cast<char*>(const_cast<void*>(ValueOf(container))) +
                   static_cast<SInt64>(index - 1) * get_type_size(res->type);
    } else if (is_list(container->type)) {
      auto list = static_cast<ZYMList>(container->value);
      // With a null list the upper bound is 0, so every index is refused before the list is read.
      if (index < 1 || index > (list ? list->count : 0)) DataFail(EMVMLROOB);
      res->type = get_list_elem_type(container->type);
      // GetFromList counts from 0, the expression from 1.
      res->value = GetFromList(list, static_cast<SInt16>(index - 1));
    } else {
      ProgramFail(EMVMEBE);
    }
  } else if (op == RECORD_SELECT) {
    // The selector is a bare field number and must not go through Operand, which accepts only
    // variable and scratch slots.
    if (ElemKind(right) != RECORD_SELECTOR) ProgramFail(EMVMEBE);
    const SInt16 field = ElemOperand(right);
    res = NewScratch(&slot);
    if (is_record(container->type)) {
      const FieldSpec* spec = get_field_spec(container->type, field);
      if (!spec) ProgramFail(EMVMEBE);
      res->type = spec->type;
      res->value = static_cast<char*>(const_cast<void*>(ValueOf(container))) + spec->offset;
    } else if (is_list(container->type)) {
      auto list = static_cast<ZYMList>(container->value);
      // The field number is not consulted for a list: any selector gives the count, and a null
      // list gives 0.
      SetWhole(res, INT, list ? list->count : 0);
      // A copy of the count: assigning to it could change nothing.
      res->read_only = 1;
      return MakeElem(SCRATCH_VAR, slot);
    } else {
      ProgramFail(EMVMEBE);
    }
  } else {
    ProgramFail(EMVMEUO);
  }
  // The element lies in the container's own storage: assignable when the
  // container is, never freed by a table.
  res->read_only = container->read_only;
  res->free_ok = 0;
  return MakeElem(SCRATCH_VAR, slot);
}

}  // namespace expr_eval_internal
