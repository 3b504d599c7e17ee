// Reading the script for the declarations and the write-back.
#include "runtime/variables/VarScriptAccess.h"

#include "foundations/lists/ListUtils.h"
#include "script/model/ScriptErrors.h"
#include "script/model/TokenValue.h"
#include "script/values/TokenRead.h"

namespace var_script {

namespace {

// A value array of the token pool, given back however the reader leaves.
class Values {
 public:
  // A null ref skips the read and leaves the array null, which count() reports as 0 whatever
  // count_ holds.
  Values(EntryRef* ref, SInt16 getRefs) { values_ = ref ? GetToksOrRefsWithVersions(ref, &count_, nullptr, getRefs) : nullptr; }
  ~Values() {
    if (values_) FreeToks(values_, count_);
  }
  // A copy would share the array, and both destructors would free it.
  Values(const Values&) = delete;
  Values& operator=(const Values&) = delete;
  SInt16 count() const { return values_ ? count_ : 0; }
  const TokenValue& operator[](SInt16 i) const { return values_[i]; }

 private:
  TokenValue* values_ = nullptr;
  SInt16 count_ = 0;
};

}  // namespace

bool Token(EntryRef* ref, SInt16 which, std::string* out) {
  if (!ref) return false;
  const char* text = GetATokWithInfoAndVersions(ref, which, nullptr, nullptr);
  if (!text) return false;
  *out = text;
  return true;
}

std::vector<EntryRef*> References(EntryRef* ref) {
  // Stays in force until the function returns, so it covers the read below.
  QuietReads quiet(kQuietEntryNotFound);
  Values values(ref, kSpecReference);
  std::vector<EntryRef*> out;
  for (SInt16 i = 0; i < values.count(); ++i) {
    const TokenValue& v = values[i];
    // The flag is tested before result.ref is used. Any other value still adds a null, so
    // positions match the script: reference, text, reference gives three items with null in the
    // middle.
    const bool isRef = v.flags == reference_tok_info && v.result.ref && v.result.ref->entry;
    out.push_back(isRef ? v.result.ref : nullptr);
  }
  return out;
}

std::vector<std::string> Texts(EntryRef* ref) {
  Values values(ref, 0);
  std::vector<std::string> out;
  for (SInt16 i = 0; i < values.count(); ++i) {
    const TokenValue& v = values[i];
    // The text is copied into a std::string before the destructor of `values` frees the tokens; a
    // value that is no string keeps its place as "".
    out.emplace_back(v.flags == string_tok_info && v.result.string ? v.result.string : "");
  }
  return out;
}

std::string EntryName(EntryRef* ref) {
  char buffer[kEntryNameBufferSize];
  // Terminated first, so a null ref gives "".
  buffer[0] = 0;
  if (ref) GetEntryName(buffer, ref);
  return buffer;
}

std::string FieldName(SInt16 type, SInt16 field) {
  const FieldSpec* spec = get_field_spec(type, field);
  const char* name = spec ? static_cast<const char*>(GetFromList(TypeStrings, spec->name)) : nullptr;
  return name ? name : "";
}

}  // namespace var_script
