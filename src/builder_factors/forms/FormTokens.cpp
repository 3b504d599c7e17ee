// Token helpers of the builder's script forms.
#include "builder_factors/forms/FormTokens.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace forms {

namespace {

std::string ValueText(const TokenValue& v) {
  if (v.flags == number_tok_info) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v.result.number));
    return text;
  }
  if (v.flags == string_tok_info && v.result.string) return v.result.string;
  return "";
}

// The stored text of token `which` (its expression), "" when none.
std::string OwnText(EntryRef* ref, short which) {
  char text[256] = {0};
  if (!GetOrSetExpression(ref, which, text, sizeof text, expr_READ_EXPR)) return "";
  return text;
}

}  // namespace

short TokenCount(EntryRef* ref) { return ref ? CountTokensWithVersions(ref, nullptr) : 0; }

std::string TokenText(EntryRef* ref, short which) {
  if (!ref || which < 0) return "";
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(ref, &n, nullptr);
  std::string text;
  if (values && which < n) text = values[which].flags == reference_tok_info ? OwnText(ref, which) : ValueText(values[which]);
  if (values) FreeToks(values, n);
  return text;
}

std::vector<std::string> TokenTexts(EntryRef* ref) {
  std::vector<std::string> out;
  if (!ref) return out;
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(ref, &n, nullptr);
  for (SInt16 i = 0; values && i < n; i++)
    out.push_back(values[i].flags == reference_tok_info ? OwnText(ref, i) : ValueText(values[i]));
  if (values) FreeToks(values, n);
  return out;
}

short FindToken(EntryRef* ref, const char* text) {
  if (!ref || !text) return -1;
  const std::vector<std::string> all = TokenTexts(ref);
  for (size_t i = 0; i < all.size(); i++)
    if (stricmp_2(all[i].c_str(), text) == 0) return static_cast<short>(i);
  return -1;
}

void AppendToken(EntryRef* ref, const std::string& text) { InsertToken(ref, -1, text); }

void DeepAppendToken(EntryRef* ref, const std::string& text) {
  if (!ref) return;
  std::string copy = text;
  AddATok(ref, -1, 1, copy.data());
}

void InsertToken(EntryRef* ref, short before, const std::string& text) {
  if (!ref) return;
  std::string copy = text;
  AddATok(ref, before, 0, copy.data());
}

void SetToken(EntryRef* ref, short which, const std::string& text) {
  if (!ref) return;
  std::string copy = text;
  SetOrAddATok(ref, which, copy.data());
}

void KillToken(EntryRef* ref, short which) {
  if (ref) KillATok(ref, which, 1);
}

void FillTokens(EntryRef* ref, short count, const char* fill) {
  if (!ref) return;
  for (short n = TokenCount(ref); n < count; n++) AppendToken(ref, fill);
}

std::string NumberText(long value) {
  char text[32];
  std::snprintf(text, sizeof text, GlobalString(sc_NUMBER_READ), static_cast<short>(value));
  return text;
}

bool ReadShortNumber(const std::string& text, short* value) {
  short got = 0;
  if (std::sscanf(text.c_str(), GlobalString(sc_NUMBER_READ), &got) != 1) return false;
  if (value) *value = got;
  return true;
}

bool QuoteName(const char* name, std::string* quoted) {
  if (!name || !*name || std::strpbrk(name, "\"\r\n")) return false;
  if (quoted) *quoted = std::string("\"") + name + "\"";
  return true;
}

EntryRef* Sub(EntryRef* ref, const char* name) { return ref ? LocateAttrib(ref, name) : nullptr; }

EntryRef* SubOrCreate(EntryRef* ref, const char* name) { return ref ? LocateOrCreateAttrib(ref, name) : nullptr; }

EntryRef* Entry(const char* name) {
  if (!name || !*name) return nullptr;
  std::string copy = name;
  // A name holding ">>" would be read as a path.
  if (copy.find(">>") != std::string::npos) return nullptr;
  return LocateEntry(copy.data());
}

EntryRef* NewEntryInBlock(const char* name, const char* block) {
  std::string n = name, b = block;
  return AllocNewEntryInBlock(n.data(), 1, b.data());
}

}  // namespace forms
