// Token helpers of the builder's script forms.
#include "builder_factors/forms/FormTokens.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/messages/StringConstants.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"

namespace forms {

namespace {

std::string TextOf(const TokenValue& v) {
  if (v.flags == number_tok_info) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v.result.number));
    return text;
  }
  if (v.flags == string_tok_info && v.result.string) return v.result.string;
  return "";
}

// A token that delivers exactly one value: a word, a number or a ";".
// Anything else may deliver none or several, which moves the value
// numbers of the edits behind it away from the own positions.
bool IsSingleValued(const std::string& token) {
  // A table, not a search per byte: the lists of a large factor list have
  // tens of thousands of tokens.
  static const std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> table{};
    for (const char* c = "@()[]{}\"<>:#, \t\r\n"; *c; c++) table[static_cast<unsigned char>(*c)] = true;
    table[0] = true;
    return table;
  }();
  if (token.empty()) return false;
  for (char c : token)
    if (kSpecial[static_cast<unsigned char>(c)]) return false;
  return true;
}

// Whether the own tokens before `which` all deliver one value each, so
// that value number `which` is own token `which`.
bool PlainBefore(const std::vector<std::string>& texts, short which) {
  for (short i = 0; i < which && i < static_cast<short>(texts.size()); i++)
    if (!IsSingleValued(texts[static_cast<size_t>(i)])) return false;
  return true;
}

// The own tokens straight from the parsed record when every one is a plain
// word or number (their words are then their texts); false otherwise, and
// the texts are read through the expression reader. Reading the text of a
// long entry for each of its many attributes would cost its whole length
// every time.
bool PlainOwnTokens(EntryRef* ref, std::vector<std::string>* out) {
  if (!ValidRef(ref) || !ref->entry || ref->b.type != REG_REFERENCE || ref->b.carried) return false;
  return PlainTokensOf(ref->entry, out);
}

}  // namespace

bool PlainTokensOf(const EntryType* e, std::vector<std::string>* out) {
  if (!e) return false;
  if (e->types) out->reserve(static_cast<size_t>(contentlen(e->types)));
  for (SInt16 i = 0; e->types && e->types[i]; i++) {
    const SInt16 type = e->types[i];
    if (!IsValueToken(type)) continue;
    const SInt16 code = static_cast<SInt16>(type & kTokenCodeMask);
    if ((code != tLit && code != tNumber) || !e->tokens || !e->tokens[i]) return false;
    if (!IsSingleValued(e->tokens[i])) return false;
    out->emplace_back(e->tokens[i]);
  }
  return true;
}

short TokenCount(EntryRef* ref) {
  // The value tokens counted in one pass: a count per token, as
  // `CountExpressions` makes, costs the square of a long list's length.
  if (!ref || !ValidateRef(ref) || !ref->entry || !ref->entry->types) return 0;
  short n = 0;
  for (const SInt16* type = ref->entry->types; *type; type++)
    if (IsValueToken(*type)) n++;
  return n;
}

std::string TokenText(EntryRef* ref, short which) {
  if (!ref || which < 0) return "";
  std::vector<std::string> plain;
  if (PlainOwnTokens(ref, &plain)) return static_cast<size_t>(which) < plain.size() ? plain[static_cast<size_t>(which)] : "";
  char text[256] = {0};
  if (!GetOrSetExpression(ref, which, text, sizeof text, expr_READ_EXPR)) return "";
  return text;
}

std::vector<std::string> TokenTexts(EntryRef* ref) {
  std::vector<std::string> out;
  if (!ref) return out;
  if (PlainOwnTokens(ref, &out)) return out;
  out.clear();
  ZYMList list = InitZYMList(0, Cstring, 16);
  if (!list) return out;
  GetAllExpressions(ref, list);
  for (SInt16 i = 0; i < list->count; i++) out.emplace_back(static_cast<char*>(GetFromList(list, i)));
  KillList(list);
  return out;
}

void SetTokenTexts(EntryRef* ref, const std::vector<std::string>& texts) {
  if (!ref) return;
  // Every expression first becomes a plain word, so that the count of values
  // the rewrite trims and pads by is the count of own tokens.
  const std::vector<std::string> current = TokenTexts(ref);
  for (size_t i = 0; i < current.size(); i++) {
    if (IsSingleValued(current[i])) continue;
    char word[] = "x";
    GetOrSetExpression(ref, static_cast<SInt16>(i), word, sizeof word, expr_WRITE_EXPR);
  }
  ZYMList list = InitZYMList(0, Cstring, 16);
  if (!list) return;
  for (const std::string& t : texts) AddToZYMList(list, t.c_str(), 0);
  SetAllExpressions(ref, list);
  KillList(list);
}

std::string ValueText(EntryRef* ref, short which) {
  if (!ref || which < 0) return "";
  SInt16 n = 0;
  TokenValue* values = GetToksWithVersions(ref, &n, nullptr);
  std::string text = values && which < n ? TextOf(values[which]) : "";
  if (values) FreeToks(values, n);
  return text;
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
  if (before < 0) {
    AddATok(ref, -1, 0, copy.data());
    return;
  }
  std::vector<std::string> texts = TokenTexts(ref);
  if (PlainBefore(texts, before)) {
    AddATok(ref, before, 0, copy.data());
    return;
  }
  texts.insert(texts.begin() + std::min<size_t>(static_cast<size_t>(before), texts.size()), text);
  SetTokenTexts(ref, texts);
}

void SetToken(EntryRef* ref, short which, const std::string& text) {
  if (!ref || which < 0) return;
  std::vector<std::string> texts = TokenTexts(ref);
  if (PlainBefore(texts, static_cast<short>(which + 1))) {
    std::string copy = text;
    SetOrAddATok(ref, which, copy.data());
    return;
  }
  if (static_cast<size_t>(which) < texts.size()) {
    texts[static_cast<size_t>(which)] = text;
  } else {
    texts.push_back(text);
  }
  SetTokenTexts(ref, texts);
}

void KillToken(EntryRef* ref, short which) {
  if (!ref || which < 0) return;
  std::vector<std::string> texts = TokenTexts(ref);
  if (static_cast<size_t>(which) >= texts.size()) return;
  if (PlainBefore(texts, static_cast<short>(which + 1))) {
    KillATok(ref, which, 1);
    return;
  }
  texts.erase(texts.begin() + which);
  SetTokenTexts(ref, texts);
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
