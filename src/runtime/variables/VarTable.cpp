// Variable tables: set-up and release, making and finding variables and
// constants, and assignment.
#include "runtime/variables/VarTable.h"

#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarMessages.h"
#include "runtime/variables/VarTypes.h"
#include "runtime/variables/VarValues.h"
#include "runtime/variables/VarWriteBack.h"

// Keeps variables in an array supplied by the caller, whose record 0 carries the pointer to the
// table's bookkeeping; init_vartable has to set this up before variables are made or searched. New
// records are taken at first_free and found again by linear search. Assignment refuses constants
// and read-only targets, copies or converts the value, then raises the change flags and starts the
// write-back.
Boolean g_VariableChangeExists = 0;

namespace {

// Static storage behind the TRUE and FALSE records, which is why init_vartable sets them with
// free_ok 0 and read_only 1.
SInt16 trueVal = 1;
SInt16 falseVal = 0;

char* CopyName(VarTableInfoRec* info, const char* name) {
  if (!name) return nullptr;
  const size_t n = std::strlen(name) + 1;
  char* copy = info->vmalloc(static_cast<SInt32>(n));
  if (copy) std::memcpy(copy, name, n);
  return copy;
}

// Bytes of a String or Serial_In text, terminator included, as assignment
// keeps them.
size_t BoundedTextBytes(const void* text) {
  // The result lies between 1 and 256: "abc" gives 4, and a text of 300 characters gives 256, of
  // which CopyText takes 255 characters and adds the terminator.
  return strnlen(static_cast<const char*>(text), kStringValueSize - 1) + 1;
}

void CopyText(void* to, const void* from) {
  const size_t n = BoundedTextBytes(from);
  // memmove, because a variable assigned to itself has the same source and destination.
  std::memmove(to, from, n - 1);
  static_cast<char*>(to)[n - 1] = 0;
}

bool IsText(SInt16 type) { return type == STRING || type == SERIALIN; }

void NoteChange(Variable* T) {
  // Without a table only the global flag is raised.
  if (T) VarTableInfo(T)->changed = 1;
  g_VariableChangeExists = 1;
}

const char* NameForMessage(const Variable* v) {
  if (!v->name) return "an element";
  // Skips the mark byte, so the message shows just the readable part of a constant's name.
  return IsConstantName(v->name) ? v->name + 1 : v->name;
}

}  // namespace

void init_vartable(Variable* T, SInt16 size, VarMallocProc mallocProc, VarReallocProc reallocProc,
                   VarFreeProc freeProc) {
  // Clears the header too: if the allocation below fails, its name stays null and close_vartable
  // finds nothing to free.
  std::memset(T, 0, sizeof(Variable) * static_cast<size_t>(size));
  auto* info = reinterpret_cast<VarTableInfoRec*>(mallocProc(sizeof(VarTableInfoRec)));
  if (!info) return;
  *info = {};
  info->size = size;
  info->first_free = 1;
  info->changed = 1;
  info->vmalloc = mallocProc;
  info->vrealloc = reallocProc;
  info->vfree = freeProc;
  // Must precede the set_variable calls, since they reach vmalloc through the header.
  T[0].name = reinterpret_cast<char*>(info);
  set_variable(T, 1, &trueVal, INT, "TRUE", 0, 1, 0);
  set_variable(T, 2, &falseVal, INT, "FALSE", 0, 1, 0);
  // set_variable does not move first_free, so it is stepped past records 1 and 2 here.
  info->first_free = 3;
}

void close_vartable(Variable* T) {
  VarTableInfoRec* info = T ? VarTableInfo(T) : nullptr;
  if (!info) return;
  for (SInt16 i = 1; i < info->first_free; ++i) {
    Variable& v = T[i];
    if (v.name) info->vfree(v.name);
    v.name = nullptr;
    if (v.free_ok && v.value) {
      // make_variable gets lists from InitZYMList and other values from vmalloc, so each goes back
      // its own way.
      if (is_list(v.type))
        KillList(static_cast<ZYMList>(v.value));
      else
        info->vfree(v.value);
    }
    v.value = nullptr;
  }
  // With the header cleared, a second close returns at once.
  T[0].name = nullptr;
  info->vfree(info);
  ForgetWrittenVars(T);
}

void set_variable(Variable* T, SInt16 slot, void* P, SInt16 type, const char* name, UInt8 free_ok, UInt8 read_only,
                  UInt8 write_back) {
  Variable& v = T[slot];
  // The name is copied but P is stored as it is. A failed copy leaves a null name, which
  // make_variable checks for.
  v.name = CopyName(VarTableInfo(T), name);
  v.value = P;
  v.type = type;
  v.free_ok = free_ok;
  v.read_only = read_only;
  v.write_back_to_script = write_back;
}

SInt16 vartable_has_room(Variable* T) {
  VarTableInfoRec* info = VarTableInfo(T);
  // size counts the header, so a table of size 100 holds 99 variables in slots 1 to 99, and the
  // message reports 99.
  if (info->first_free < info->size) return 1;
  VarDataErrorf(EMVMVTF, static_cast<int>(info->size - 1));
  return 0;
}

SInt16 make_variable(Variable* table, const char* name, SInt16 type, UInt8 writeback) {
  if (!vartable_has_room(table)) return 0;
  VarTableInfoRec* info = VarTableInfo(table);
  // A second variable of one name can never be reached by that name.
  MENTOVA_ASSERT(var_name_to_index(name, table) == 0);
  void* storage;
  if (is_list(type)) {
    storage = InitZYMList(static_cast<SInt16>(get_type_size(get_list_elem_type(type))), structure, 10);
  } else {
    const SInt32 size = get_type_size(type);
    // A type of size 0 still gets one byte, so a null result can be read as failed memory.
    storage = info->vmalloc(size > 0 ? size : 1);
    // Zeroed, so a variable read before its first assignment reads 0.
    if (storage) std::memset(storage, 0, static_cast<size_t>(size > 0 ? size : 1));
  }
  if (!storage) return 0;
  const SInt16 slot = info->first_free;
  set_variable(table, slot, storage, type, name, 1, 0, writeback);
  // first_free has not moved yet, so releasing the storage and blanking the record puts the table
  // back as it was.
  if (name && !table[slot].name) {
    if (is_list(type))
      KillList(static_cast<ZYMList>(storage));
    else
      info->vfree(storage);
    table[slot] = {};
    return 0;
  }
  info->first_free++;
  return slot;
}

SInt16 var_name_to_index(const char* name, Variable* table) {
  if (!name || !table) return 0;
  VarTableInfoRec* info = VarTableInfo(table);
  // Starts at 1 because the name of record 0 is really the VarTableInfoRec pointer and must not be
  // compared as text.
  for (SInt16 i = 1; i < info->first_free; ++i) {
    if (table[i].name && stricmp_2(table[i].name, name) == 0) return i;
  }
  return 0;
}

SInt16 find_const(Variable* table, SInt16 type, const void* value) {
  VarTableInfoRec* info = VarTableInfo(table);
  for (SInt16 i = 1; i < info->first_free; ++i) {
    const Variable& v = table[i];
    // Types must match exactly: a Long_Integer 5 does not find the Integer constant 5. Types
    // without a case below match nothing.
    if (!IsConstantName(v.name) || v.type != type || !v.value) continue;
    bool same = false;
    switch (type) {
      case CHAR:
        same = *static_cast<const char*>(v.value) == *static_cast<const char*>(value);
        break;
      case INT:
        same = *static_cast<const SInt16*>(v.value) == *static_cast<const SInt16*>(value);
        break;
      case LONGINT:
        same = *static_cast<const SInt32*>(v.value) == *static_cast<const SInt32*>(value);
        break;
      case FLOAT:
        same = *static_cast<const float*>(v.value) == *static_cast<const float*>(value);
        break;
      case STRING:
        same = std::strcmp(static_cast<const char*>(v.value), static_cast<const char*>(value)) == 0;
        break;
      default:
        break;
    }
    if (same) return i;
  }
  return 0;
}

void change_variable(Variable* T, Variable* dest, Variable* new_var) {
  if (IsConstantName(dest->name)) {
    VarDataError(VarMessage(EMVMCRAC));
    return;
  }
  if (dest->read_only) {
    VarDataError(VarMessage(EMVMCRAOV));
    return;
  }
  const SInt16 to = dest->type;
  const SInt16 from = new_var->type;
  // A list variable's value is the list itself; one list cannot be
  // copied over another without losing or sharing its items.
  const bool refused = to == from ? is_list(to) != 0 : (to > kLastScalarType || from > kLastScalarType);
  // Equal types pass unless they are lists, so whole records can be copied. Different types must
  // both be scalars: Integer to Float goes on, while Point to Integer is refused because 7 is
  // above kLastScalarType.
  if (refused) {
    VarDataErrorf(EMVMCCVT, type_display_name(to), NameForMessage(dest), type_display_name(from));
    return;
  }
  if (to == from) {
    if (IsText(to))
      CopyText(dest->value, new_var->value);
    else
      std::memmove(dest->value, new_var->value, static_cast<size_t>(get_type_size(to)));
  } else {
    // Scratch for the largest scalar, a 256-byte text. Converting here first means a failed
    // conversion leaves `dest` and the change flags untouched.
    alignas(8) char space[kStringValueSize];
    if (!convert_value_type(new_var->value, from, to, space, nullptr)) return;
    if (IsText(to))
      CopyText(dest->value, space);
    else
      std::memcpy(dest->value, space, static_cast<size_t>(get_type_size(to)));
  }
  // Reached only once the value is stored; refusals have returned by now.
  NoteChange(T);
  WriteBackAssignment(EM_Variables);
}
