// Write-back of declared variables into the script.
#include "runtime/variables/VarWriteBack.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
#include "shell/startup/ShellGlobals.h"

using namespace var_script;

SInt32 g_VarWriteBackCalls = 0;

namespace {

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

void WriteVarToScript(Variable* var) {
  std::vector<char> name(var->name, var->name + std::strlen(var->name) + 1);
  EntryRef* entry = nullptr;
  {
    MaskBits quiet(kQuietEntryNotFound, true);
    // Without the script's memory there is no script to find it in.
    if (curExpZone) entry = FindEntry(name.data(), 1);
  }
  if (!entry) {
    char text[400];
    std::snprintf(text, sizeof text, VarMessage(EMVMUWV), var->name);
    MsgPrint(ConstantString(EM_GENERAL_MESSAGES, EMGMW, "Experiment Warning"), 7, text,
             ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT, LogFP);
    return;
  }
  // Edits that fail must be heard of while the script is being written.
  MaskBits loud(kQuietEntryNotFound, false);
  write_value_to_script(var->value, var->type, get_type_rec(var->type), entry);
}

void WriteVarTableToScript(Variable* table) {
  if (!table) return;
  g_VarWriteBackCalls++;
  VarTableInfoRec* info = VarTableInfo(table);
  if (!info) return;
  for (SInt16 i = 1; i < info->first_free; ++i) {
    Variable* var = &table[i];
    if (!var->name || IsConstantName(var->name) || !var->write_back_to_script) continue;
    WriteVarToScript(var);
  }
}
