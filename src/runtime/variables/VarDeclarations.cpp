// The script's type and variable declarations and the first values of
// the declared variables.
#include "runtime/variables/VarDeclarations.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "runtime/variables/EMVariables.h"
#include "runtime/variables/VarMessages.h"
#include "runtime/variables/VarScriptAccess.h"
#include "runtime/variables/VarValues.h"
#include "runtime/variables/VarWriteBack.h"
#include "script/model/ScriptErrors.h"
#include "script/values/AttribLocation.h"

using namespace var_script;

namespace {

// Turns script entries into types and variables. GetExperimentTypes and GetExperimentVariables
// walk the referenced entries and both use MakeTypeFromEntry, which calls itself for element and
// field types. Each new variable then gets its first value from init_value_from_script, which
// descends through lists, arrays and records until it reaches scalars. Types should be read first,
// because a variable can name only a type that is already known.
bool Is(const std::string& token, const char* word) { return stricmp_2(token.c_str(), word) == 0; }

// Returns NULLTYPE so that callers can report and give up in one statement.
SInt16 DeclarationError(short slot, EntryRef* where) {
  VarDataErrorf(slot, BuildExtendedName(where));
  return NULLTYPE;
}

// The element type under "type"; a missing one is reported rather than
// abandoning the start without a word.
SInt16 ElementType(EntryRef* entry) {
  EntryRef* type = LocateAttrib(entry, "type");
  if (!type) return DeclarationError(EMVMUMTD, entry);
  return MakeTypeFromEntry(type, 0);
}

// Reads a scalar at `at` (maybe unaligned inside a packed record) from
// its text; a text that does not read leaves the value as it was.
void ReadScalar(void* at, SInt16 type, const std::string& text) {
  // Conversion happens in an aligned buffer preloaded with the current bytes, and they are copied
  // back only on success. This keeps typed access away from packed, possibly unaligned fields.
  alignas(8) char space[kStringValueSize];
  const auto size = static_cast<size_t>(get_type_size(type));
  std::memcpy(space, at, size);
  if (value_from_string(space, type, text.c_str())) std::memcpy(at, space, size);
}

// One element of an array or list: a value token for a scalar, else the
// entry its token refers to.
void ReadElement(void* at, SInt16 type, size_t i, const std::vector<std::string>& texts,
                 const std::vector<EntryRef*>& refs) {
  if (IsPlainScalar(type)) {
    ReadScalar(at, type, texts[i]);
  } else if (refs[i]) {
    // A null reference leaves the element as it was.
    init_value_from_script(at, type, get_type_rec(type), refs[i]);
  }
}

}  // namespace

// A word that does not begin with f or F counts as true without a comparison, so "no" asks for
// write-back while "0" does not.
bool DeclaredForWriteBack(const char* update) {
  if (!update || std::strcmp(update, "0") == 0) return false;
  if (update[0] != 'f' && update[0] != 'F') return true;
  return stricmp_2(update, ConstantString(GLOBAL_STRINGS, sc_FALSE_WORD, "false")) != 0;
}

SInt16 MakeTypeFromEntry(EntryRef* entry, SInt16 use_name) {
  QuietReads quiet(kQuietAttribNotFound);
  std::string token;
  if (!Token(entry, 0, &token)) return DeclarationError(EMVMUMTD, entry);
  // Known type names are tried first, so the words "array", "list" and "record" are reached only
  // when no type of that name exists.
  const SInt16 known = get_type_num(token.c_str());
  if (known >= 0) return known;
  const std::string name = use_name ? EntryName(entry) : std::string();
  const char* newName = use_name ? name.c_str() : nullptr;

  if (Is(token, "array")) {
    std::string countText;
    long count = 0;
    // Reads the leading number only, so "12 items" gives 12; a text with no number is reported.
    if (!Token(LocateAttrib(entry, "count"), 0, &countText) || std::sscanf(countText.c_str(), "%ld", &count) != 1)
      return DeclarationError(EMVMUGCAT, entry);
    const SInt16 element = ElementType(entry);
    // An element type that failed has already been reported, so NULLTYPE is passed on without a
    // second message.
    return element > NULLTYPE ? AddArrayType(newName, static_cast<SInt32>(count), element) : SInt16{NULLTYPE};
  }
  if (Is(token, "list")) {
    const SInt16 element = ElementType(entry);
    return element > NULLTYPE ? AddListType(newName, element) : SInt16{NULLTYPE};
  }
  if (Is(token, "record")) {
    std::vector<std::string> names;
    std::vector<SInt16> types;
    // Fields are taken by index until the first one missing, so a gap in the numbering ends the
    // record.
    for (SInt16 i = 0;; ++i) {
      EntryRef* field = LocateIndexedAttrib(entry, i);
      if (!field) break;
      const SInt16 type = MakeTypeFromEntry(field, 0);
      // One bad field abandons the whole record.
      if (type <= NULLTYPE) return NULLTYPE;
      names.push_back(EntryName(field));
      types.push_back(type);
    }
    // Built only once `names` is complete: the templates hold pointers into its strings, and
    // growing the vector could move them.
    std::vector<FieldTemplate> templates;
    for (size_t i = 0; i < names.size(); ++i) templates.push_back({names[i].c_str(), types[i], nullptr, 0});
    // The null name marks the end of the template list.
    templates.push_back({nullptr, 0, nullptr, 0});
    return AddRecordTypeFromTemplate(newName, templates.data());
  }
  return DeclarationError(EMVMUMTD, entry);
}

void GetExperimentTypes(EntryRef* types) {
  // Entries are handled in order, so a type that uses another declared type must come after it;
  // otherwise the name is unknown and reported.
  for (EntryRef* entry : References(types))
    if (entry) MakeTypeFromEntry(entry, 1);
}

void GetExperimentVariables(EntryRef* variables) {
  if (!EM_Variables) return;
  for (EntryRef* entry : References(variables)) {
    if (!entry) continue;
    const std::string name = EntryName(entry);
    QuietReads quiet(kQuietAttribNotFound);
    EntryRef* typeAttr = LocateAttrib(entry, "type");
    if (!typeAttr) {
      VarDataErrorf(EMVMNVTD, name.c_str());
      continue;
    }
    const SInt16 type = MakeTypeFromEntry(typeAttr, 0);
    if (type <= NULLTYPE) continue;
    // A second variable of one name could never be reached by it.
    if (var_name_to_index(name.c_str(), EM_Variables)) {
      VarDataErrorf(EMVMDVD, name.c_str());
      continue;
    }
    std::string update;
    // Write-back needs an "update" attribute; a variable without one is not written back.
    const bool writeBack = Token(LocateAttrib(entry, "update"), 0, &update) && DeclaredForWriteBack(update.c_str());
    const SInt16 slot = make_variable(EM_Variables, name.c_str(), type, writeBack ? 1 : 0);
    // Slot 0 means the variable was not made.
    if (!slot) continue;
    EntryRef* init = LocateAttrib(entry, "init");
    // Without "init", the values are looked for in the variable's own entry.
    InitVarFromScript(EM_Variables, slot, init ? init : entry);
  }
  // Done once after all variables are in place, not once per variable.
  WriteVarTableToScript(EM_Variables);
}

void InitVarFromScript(Variable* table, SInt16 index, EntryRef* entry) {
  Variable& var = table[index];
  init_value_from_script(var.value, var.type, get_type_rec(var.type), entry);
}

// Containers call back into this function for nested values, each time with the address and type
// of the part. Parts the script leaves out keep their bytes, so the caller must pass initialized
// memory.
void init_value_from_script(void* val, SInt16 type, const VarTypeRec* typeRec, EntryRef* entry) {
  if (!val || !typeRec || !entry) return;
  QuietReads quiet(kQuietAttribNotFound);
  if (is_list(type)) {
    auto list = static_cast<ZYMList>(val);
    const SInt16 element = get_list_elem_type(type);
    const std::vector<std::string> texts = Texts(entry);
    // For scalar elements this is a vector of nulls as long as `texts`, so ReadElement can take
    // both vectors with the same index.
    const std::vector<EntryRef*> refs = IsPlainScalar(element) ? std::vector<EntryRef*>(texts.size()) : References(entry);
    const size_t n = IsPlainScalar(element) ? texts.size() : refs.size();
    for (size_t i = 0; i < n; ++i) {
      // A list skips an unresolved reference and ends up shorter, whereas an array keeps the
      // position and leaves that element unchanged.
      if (!IsPlainScalar(element) && !refs[i]) continue;
      // Starts zeroed, so a text that does not read adds a zero element. The extra byte keeps the
      // buffer from being empty.
      std::vector<char> item(static_cast<size_t>(get_type_size(element)) + 1, 0);
      ReadElement(item.data(), element, i, texts, refs);
      AddToZYMList(list, item.data(), 0);
    }
    return;
  }
  if (is_array(type)) {
    const SInt16 element = get_array_elem_type(type);
    const SInt32 size = get_type_size(element);
    const std::vector<std::string> texts = Texts(entry);
    const std::vector<EntryRef*> refs = IsPlainScalar(element) ? std::vector<EntryRef*>(texts.size()) : References(entry);
    const size_t have = IsPlainScalar(element) ? texts.size() : refs.size();
    // Surplus values are ignored and missing ones leave the tail alone: with count 3, five values
    // fill three elements and two leave the third as it was.
    const size_t n = std::min(have, static_cast<size_t>(get_array_count(type)));
    for (size_t i = 0; i < n; ++i) ReadElement(static_cast<char*>(val) + i * size, element, i, texts, refs);
    return;
  }
  if (is_record(type)) {
    const SInt16 fields = get_field_count(type);
    for (SInt16 f = 0; f < fields; ++f) {
      const FieldSpec* spec = get_field_spec(type, f);
      // Fields are matched by name, so their order in the script does not matter.
      EntryRef* sub = LocateAttrib(entry, FieldName(type, f).c_str());
      if (!spec || !sub) continue;
      void* at = static_cast<char*>(val) + spec->offset;
      if (IsPlainScalar(spec->type)) {
        std::string text;
        if (Token(sub, 0, &text)) ReadScalar(at, spec->type, text);
      } else {
        init_value_from_script(at, spec->type, get_type_rec(spec->type), sub);
      }
    }
    return;
  }
  std::string text;
  // Only the entry's first value counts for a scalar; with none, the variable keeps what it had.
  if (IsPlainScalar(type) && Token(entry, 0, &text)) ReadScalar(val, type, text);
}
