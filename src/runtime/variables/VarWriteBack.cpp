// Write-back of declared variables into the script.
#include "runtime/variables/VarWriteBack.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/Messages.h"
#include "runtime/variables/VarMessages.h"
#include "runtime/variables/VarScriptAccess.h"
#include "runtime/variables/VarValues.h"
#include "script/edit/EditInterface.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"

using namespace var_script;

SInt32 g_VarWriteBackCalls = 0;

namespace {

// What each write-back variable held when an assignment last wrote it into
// the script, by slot, per table. An assignment writes back only those
// whose values differ, which leaves the script as writing them all would.
struct WrittenValues {
  Variable* table;
  std::vector<std::optional<std::string>> bySlot;
};
std::vector<WrittenValues> written;

bool held = false;
// The table whose assignments wait for a flush, or null.
Variable* waiting = nullptr;

WrittenValues* WrittenFor(Variable* table) {
  for (WrittenValues& w : written)
    if (w.table == table) return &w;
  return nullptr;
}

// The bytes that decide the variable's text in the script.
std::string ValueBytes(const Variable& var) {
  if (!var.value) return {};
  if (is_list(var.type)) {
    auto list = static_cast<ZYMList>(var.value);
    std::string bytes(reinterpret_cast<const char*>(&list->count), sizeof list->count);
    for (SInt16 i = 0; i < list->count; ++i)
      bytes.append(static_cast<const char*>(GetFromList(list, i)), static_cast<size_t>(list->size));
    return bytes;
  }
  const auto* p = static_cast<const char*>(var.value);
  if (var.type == STRING || var.type == SERIALIN)
    return std::string(p, strnlen(p, static_cast<size_t>(kStringValueSize)));
  return std::string(p, static_cast<size_t>(get_type_size(var.type)));
}

// The text of a scalar at `at`, which may be unaligned in a packed record.
std::string ScalarText(const void* at, SInt16 type) {
  alignas(8) char space[kStringValueSize];
  std::memcpy(space, at, static_cast<size_t>(get_type_size(type)));
  return value_to_string(space, type);
}

void SetToken(EntryRef* entry, SInt16 which, const std::string& text) {
  std::vector<char> word(text.begin(), text.end());
  word.push_back(0);
  SetOrAddATok(entry, which, word.data());
}

// The entry token `which` refers to, made as an inline entry when the
// token is missing or names nothing.
EntryRef* ElementEntry(EntryRef* entry, SInt16 which) {
  std::vector<EntryRef*> refs = References(entry);
  if (static_cast<size_t>(which) < refs.size() && refs[which]) return refs[which];
  char null[] = "NULL";
  SetToken(entry, which, null);
  SetInlineEntry(entry, which, null);
  refs = References(entry);
  return static_cast<size_t>(which) < refs.size() ? refs[which] : nullptr;
}

// Elements 0 to n - 1 of an array or list, one token each.
void WriteElements(EntryRef* entry, SInt16 element, SInt16 n, const std::vector<const void*>& items) {
  for (SInt16 i = 0; i < n; ++i) {
    if (IsPlainScalar(element)) {
      SetToken(entry, i, ScalarText(items[i], element));
    } else if (EntryRef* sub = ElementEntry(entry, i)) {
      write_value_to_script(items[i], element, get_type_rec(element), sub);
    }
  }
}

}  // namespace

void write_value_to_script(const void* value, SInt16 type, const VarTypeRec* typeRec, EntryRef* entry) {
  if (!value || !typeRec || !entry) return;
  if (is_list(type)) {
    auto list = static_cast<ZYMList>(const_cast<void*>(value));
    const SInt16 element = get_list_elem_type(type);
    std::vector<const void*> items;
    for (SInt16 i = 0; i < list->count; ++i) items.push_back(GetFromList(list, i));
    WriteElements(entry, element, list->count, items);
    // A list that got shorter must not read back its old tail next run.
    KillAllToksAfter(entry, list->count, 1);
    return;
  }
  if (is_array(type)) {
    const SInt16 element = get_array_elem_type(type);
    const SInt32 size = get_type_size(element);
    const auto n = static_cast<SInt16>(get_array_count(type));
    std::vector<const void*> items;
    for (SInt16 i = 0; i < n; ++i) items.push_back(static_cast<const char*>(value) + i * size);
    WriteElements(entry, element, n, items);
    return;
  }
  if (is_record(type)) {
    const SInt16 fields = get_field_count(type);
    for (SInt16 f = 0; f < fields; ++f) {
      const FieldSpec* spec = get_field_spec(type, f);
      EntryRef* sub = spec ? LocateOrCreateAttrib(entry, FieldName(type, f).c_str()) : nullptr;
      if (!sub) continue;
      const void* at = static_cast<const char*>(value) + spec->offset;
      if (IsPlainScalar(spec->type))
        SetToken(sub, 0, ScalarText(at, spec->type));
      else
        write_value_to_script(at, spec->type, get_type_rec(spec->type), sub);
    }
    return;
  }
  if (IsPlainScalar(type)) SetToken(entry, 0, ScalarText(value, type));
}

namespace {

// False when the script has no entry of the variable's name (warned).
bool WriteVar(Variable* var) {
  std::vector<char> name(var->name, var->name + std::strlen(var->name) + 1);
  EntryRef* entry = nullptr;
  {
    QuietReads quiet(kQuietEntryNotFound);
    // Without the script's memory there is no script to find it in.
    if (curExpZone) entry = FindEntry(name.data(), 1);
  }
  if (!entry) {
    char text[400];
    std::snprintf(text, sizeof text, VarMessage(EMVMUWV), var->name);
    MsgPrint(ConstantString(EM_GENERAL_MESSAGES, EMGMW, "Experiment Warning"), 7, text,
             ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
    return false;
  }
  // Edits that fail must be heard of while the script is being written.
  QuietReads loud(kQuietEntryNotFound, false);
  write_value_to_script(var->value, var->type, get_type_rec(var->type), entry);
  return true;
}

bool WritesBack(const Variable& var) {
  return var.name && !IsConstantName(var.name) && var.write_back_to_script;
}

}  // namespace

void WriteVarToScript(Variable* var) { WriteVar(var); }

void WriteVarTableToScript(Variable* table) {
  if (!table) return;
  if (waiting == table) waiting = nullptr;
  g_VarWriteBackCalls++;
  VarTableInfoRec* info = VarTableInfo(table);
  if (!info) return;
  // The script may have been edited since the last assignment's pass, so
  // that pass's record no longer says what the script holds.
  ForgetWrittenVars(table);
  for (SInt16 i = 1; i < info->first_free; ++i) {
    Variable* var = &table[i];
    if (WritesBack(*var)) WriteVarToScript(var);
  }
}

void WriteChangedVarsToScript(Variable* table) {
  if (!table) return;
  if (waiting == table) waiting = nullptr;
  g_VarWriteBackCalls++;
  VarTableInfoRec* info = VarTableInfo(table);
  if (!info) return;
  WrittenValues* w = WrittenFor(table);
  if (!w) {
    written.push_back({table, {}});
    w = &written.back();
  }
  for (SInt16 i = 1; i < info->first_free; ++i) {
    Variable* var = &table[i];
    if (!WritesBack(*var)) continue;
    std::string now = ValueBytes(*var);
    if (w->bySlot.size() <= static_cast<size_t>(i)) w->bySlot.resize(static_cast<size_t>(i) + 1);
    std::optional<std::string>& last = w->bySlot[static_cast<size_t>(i)];
    if (last && *last == now) continue;
    // Forgotten first: a write the user cancels must be tried again.
    last.reset();
    // A missing entry is warned of at every pass, as before.
    if (!WriteVar(var)) continue;
    // Script edits can run code that makes a pass of its own.
    w = WrittenFor(table);
    if (!w) return;
    if (w->bySlot.size() <= static_cast<size_t>(i)) w->bySlot.resize(static_cast<size_t>(i) + 1);
    w->bySlot[static_cast<size_t>(i)] = std::move(now);
  }
}

void WriteBackAssignment(Variable* table) {
  if (!table) return;
  if (held) {
    waiting = table;
    return;
  }
  WriteChangedVarsToScript(table);
}

void FlushVarWriteBack() {
  if (waiting) WriteChangedVarsToScript(waiting);
}

VarWriteBackHold::VarWriteBackHold() : saved_(held) { held = true; }

VarWriteBackHold::~VarWriteBackHold() { held = saved_; }

void ForgetWrittenVars(Variable* table) {
  if (waiting == table) waiting = nullptr;
  written.erase(std::remove_if(written.begin(), written.end(), [table](const WrittenValues& w) { return w.table == table; }),
                written.end());
}
