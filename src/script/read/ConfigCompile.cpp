// The token compiler and the balance test.
#include "script/read/ConfigCompile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ConfigOperators.h"
#include "script/read/ConfigTokenize.h"
#include "script/read/EntryTable.h"
#include "script/read/FoldedNames.h"

namespace {

constexpr char kPiSign = static_cast<char>(0xB9);  // Mac Roman

bool IsWordBreak(char c) { return IsBlankTokenSeparator(c); }

// A zone copy of `len` characters of `text`; null (reported by the zone)
// when there is no room.
char* ZoneCopy(const char* text, size_t len) {
  auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(len + 1)));
  if (!copy) return nullptr;
  std::memcpy(copy, text, len);
  copy[len] = 0;
  return copy;
}

template <typename T>
T* ZoneArray(size_t count) {
  auto* block = static_cast<T*>(ExpMalloc(static_cast<SInt32>(count * sizeof(T))));
  if (block) std::memset(static_cast<void*>(block), 0, count * sizeof(T));
  return block;
}

// A failed token: a comment token owns nothing, so the record stays
// well-formed for its release.
void SetEmpty(char** token, SInt16* type) {
  *token = nullptr;
  *type = tComment;
}

void Fail(char** token, SInt16* type) {
  SetEmpty(token, type);
  serious_error = 1;
}

constexpr size_t kShortText = 40;
constexpr size_t kListedAbove = 30000;
// A token's text and its NUL, rounded up to even, fill one list item.
constexpr size_t kLongestToken = kListMaxCount - 2;

// What a script text can ask beyond the reader's limits, as told.
constexpr const char* kNestedTooDeeply = "The expression is nested too deeply";
constexpr const char* kValueTooLong = "A value longer than 32765 characters";
constexpr const char* kTooManyValues = "More than 32767 values";

// No token is longer than its text and one byte (a quote it closes), and
// all of them with their NULs no longer than twice the text and one; each
// carries a length word in front of it, at most one for every character
// of the text: the store leaves room for one more whole token behind them.
constexpr size_t kLengthWord = sizeof(UInt16);
constexpr size_t StoreBytes(size_t len) { return 5 * len + 8; }

// The token texts of a text, cut with `GetConfigTok`, handed out in order
// with their lengths, each writable to be cut up; released on every way
// out, a cancel included. The tokens go into one block, each behind the
// last with its length in front: for a short text (a number, a name, a
// small expression: most texts) a block inside this object, for a longer
// one a block of the memory layer; each is handed out where it lies. A
// text so long that a token or the count might pass what a list item
// holds goes through a list instead, each token copied out into a scratch
// buffer, so that those limits hold as they always have.
class TokenTexts {
 public:
  TokenTexts(char* text, size_t len) {
    // A failed allocation may cancel out of here, and no destructor runs
    // for an object that was never made.
    try {
      if (len > kListedAbove || !CutIntoBlock(text, len)) CutListed(text, len);
    } catch (...) {
      Release();
      throw;
    }
  }
  ~TokenTexts() { Release(); }
  TokenTexts(const TokenTexts&) = delete;
  TokenTexts& operator=(const TokenTexts&) = delete;

  bool ok() const { return ok_; }
  // Why the text was refused, when it passed a limit; null otherwise.
  const char* limit() const { return limit_; }
  SInt16 count() const { return count_; }
  // The next token, and its length in `*len`.
  char* next(size_t* len) {
    if (list_) {
      const auto* item = static_cast<const char*>(GetFromList(list_, cursor_++));
      size_t n = std::strlen(item);
      std::memcpy(scratch_, item, n + 1);
      *len = n;
      return scratch_;
    }
    UInt16 n = 0;
    std::memcpy(&n, store_ + at_, kLengthWord);
    char* token = store_ + at_ + kLengthWord;
    at_ += kLengthWord + n + 1;
    *len = n;
    return token;
  }

 private:
  bool CutIntoBlock(char* text, size_t len) {
    size_t storeBytes = StoreBytes(len);
    if (len <= kShortText) {
      store_ = local_;
    } else {
      block_ = Malloc(static_cast<SInt32>(storeBytes));
      if (!block_) return true;  // reported; not ok
      store_ = block_;
    }
    size_t used = 0;
    SInt32 n = 0;
    // A text used up to its NUL holds no further token: no call to say so.
    for (char* at = text; *at;) {
      if (storeBytes - used < len + 4 + kLengthWord) return false;  // cannot happen; the list takes over
      char* into = store_ + used + kLengthWord;
      size_t tokenLen = 0;
      at = GetConfigTokLength(at, into, &tokenLen);
      if (!at) break;
      auto word = static_cast<UInt16>(tokenLen);
      std::memcpy(store_ + used, &word, kLengthWord);
      used += kLengthWord + tokenLen + 1;
      n++;
    }
    count_ = static_cast<SInt16>(n);
    ok_ = true;
    return true;
  }

  void CutListed(char* text, size_t len) {
    Release();
    list_ = InitZYMList(0, Cstring, 4);
    block_ = Malloc(static_cast<SInt32>(len) + 4);
    scratch_ = block_;
    if (!list_ || !block_) return;
    char* at = text;
    size_t tokenLen = 0;
    while ((at = GetConfigTokLength(at, scratch_, &tokenLen)) != nullptr) {
      if (tokenLen > kLongestToken) {
        limit_ = kValueTooLong;
        return;
      }
      if (list_->count >= kListMaxCount) {
        limit_ = kTooManyValues;
        return;
      }
      if (AddToZYMList(list_, scratch_, 0) < 0) return;
    }
    count_ = list_->count;
    ok_ = true;
  }

  void Release() {
    if (list_) KillList(list_);
    if (block_) Free(block_);
    list_ = nullptr;
    block_ = nullptr;
    store_ = nullptr;
    scratch_ = nullptr;
  }

  ZYMList list_ = nullptr;
  char* block_ = nullptr;    // a block of the memory layer: the tokens, or the list's scratch
  char* store_ = nullptr;    // where the tokens are
  char* scratch_ = nullptr;  // the list's token being handed out
  SInt16 cursor_ = 0;
  size_t at_ = 0;
  SInt16 count_ = 0;
  bool ok_ = false;
  const char* limit_ = nullptr;
  char local_[StoreBytes(kShortText)];
};

// Keeps count of the compiler's recursion.
int compileDepth = 0;
struct DepthGuard {
  DepthGuard() { compileDepth++; }
  ~DepthGuard() { compileDepth--; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

// The root operator of a token text.
struct Root {
  SInt16 row = -1;
  SInt32 pos = 0;
  bool compound = false;
};

// The characters the search for the root looks at: operator characters,
// quotes and closing brackets. Built on first use from the operator table,
// which is filled before any code runs.
struct RootChars {
  bool is[256] = {};
};
const RootChars& TheRootChars() {
  static const RootChars chars = [] {
    RootChars set;
    for (int c = 1; c < 128; c++) set.is[c] = IsSymbolChar(static_cast<char>(c));
    // The NUL too, so that the walk past the other characters stops at it.
    for (unsigned char c : {'\0', '"', ')', '}', ']'}) set.is[c] = true;
    return set;
  }();
  return chars;
}

Root FindRoot(char* text) {
  Root root;
  long long depth = 0;
  long long best = 30000;
  const RootChars& looked = TheRootChars();
  for (SInt32 i = 0;;) {
    // Past what is neither an operator nor a quote or bracket.
    const char* scan = text + i;
    while (!looked.is[static_cast<unsigned char>(*scan)]) scan++;
    if (!*scan) break;
    i = static_cast<SInt32>(scan - text);
    if (text[i] == '"') {
      const char* close = std::strchr(text + i + 1, '"');
      if (!close) break;
      i = static_cast<SInt32>(close - text) + 1;
      continue;
    }
    char c = text[i];
    if (IsSymbolChar(c)) {
      for (SInt16 row = firstRowOf[static_cast<unsigned char>(c)]; row >= 0; row = nextRowOf[row]) {
        if (ops2[row] && text[i + 1] != ops2[row]) continue;
        if (row == kRowItem && (i == 0 || DigitPrecedes(text, i))) continue;
        if (row == kRowMod && !text[i + 1]) continue;
        bool hasMod = mods[row] && text[i + 1 + (ops2[row] ? 1 : 0)] == mods[row];
        if (depth + opOrd[row] - opType[row] + 1 < best) {
          best = depth + opOrd[row];
          root.row = row;
          root.pos = i;
          root.compound = hasMod;
          if (ops2[row]) i++;
          if (hasMod) i++;
          break;
        }
        if (ops2[row]) {
          i++;
          break;
        }
        if (hasMod) {
          i++;
          break;
        }
      }
    }
    char at = text[i];
    if (at == '(' || at == '{' || at == '[') depth += 100;
    else if (at == ')' || at == '}' || at == ']') depth -= 100;
    i++;
  }
  return root;
}

// Whether `text` is the keyword `word`, ignoring case; most literals differ
// from it in their first letter already.
bool IsKeywordText(const char* text, const char* word) {
  return *word && FoldedNameChar(*text) == FoldedNameChar(*word) && stricmp_2(text, word) == 0;
}

// The keyword texts of the open `LiteralKeywordScope`s, while there are any.
int keywordScopes = 0;
const char* scopeThisOp = nullptr;
const char* scopeOwnerOp = nullptr;

void CompileLiteral(char** token, SInt16* type, char* text, size_t len) {
  const char* thisOp = keywordScopes ? scopeThisOp : ScriptKeyword(__THIS_OP);
  const char* ownerOp = keywordScopes ? scopeOwnerOp : ScriptKeyword(__OWNER_OP);
  if (IsKeywordText(text, thisOp)) {
    *token = nullptr;
    *type = tThis;
    return;
  }
  if (IsKeywordText(text, ownerOp)) {
    *token = nullptr;
    *type = tOwner;
    return;
  }
  if (text[0] == kPiSign && text[1] == 0) {
    *token = NumberTokenWord(3.1415927f);
    *type = tNumber;
    return;
  }
  if (len >= 2 && text[0] == '"' && text[len - 1] == '"') {
    text++;
    len -= 2;
  }
  *token = ZoneCopy(text, len);
  *type = tLit;
  if (!*token) Fail(token, type);
}

void ReportSyntax(const char* format, const char* arg1, const char* arg2, SInt16 icon) {
  char header[256];
  std::snprintf(header, sizeof header, "%s", ScriptMessage(__cfs_SE));
  std::snprintf(err_msg, sizeof err_msg, format, arg1, arg2);
  ZYM_MsgPrint(header, icon, err_msg, 0);
}

// `FillInToken` and `FillMores` for a text whose length is known.
void CompileToken(char** token, SInt16* type, char* text, size_t len, EntryType* owner);
void CompileParams(UnaryOpType** three, char* params, size_t len, EntryType* owner);

// Parses the anonymous entry of an inline token or token group. Its own
// compilation starts with a clear `serious_error`; an error met earlier in
// the enclosing token must survive it.
void ParseInner(EntryType* entry, char* text) {
  SInt16 before = serious_error;
  MakeEntry(entry, text, -1, 0);
  serious_error = static_cast<SInt16>(serious_error | before);
}

// Kept out of `FillInToken`, so that its buffer is not on the stack of
// every level of the recursion.
[[gnu::noinline]] void ReportInEntry(const char* problem, EntryType* owner) {
  char text[256];
  char path[kErrNameSize];
  std::snprintf(text, sizeof text, "%s", problem);
  std::snprintf(path, sizeof path, "%s", BuildExtendedEntryName(owner));
  std::snprintf(err_msg, sizeof err_msg, ScriptMessage(__cfs_INN), text, path);
  ZYM_MsgPrint("Script Error", 2, err_msg, 0);
}

void ReportTooDeep(EntryType* owner) { ReportInEntry(kNestedTooDeeply, owner); }

// "Name(...)" and "Name[...]": a built-in function call or an inline entry.
void CompileBracket(char** token, SInt16* type, char* text, size_t len, const Root& root,
                    EntryType* owner) {
  char last = len > 0 ? text[len - 1] : 0;
  auto pos = static_cast<size_t>(root.pos);
  if (len < pos + 2 || (last != ')' && last != ']')) {
    ReportSyntax(ScriptMessage(__cfs_SEI), ScriptGlobalString(sc_EMPTY_STRING), "", 7);
    Fail(token, type);
    return;
  }
  char* name = text;
  char* inside = text + root.pos + 1;
  text[root.pos] = 0;
  text[len - 1] = 0;
  if (root.row == kRowParen) {
    SInt16 row = FindFunctionRow(name);
    if (row >= 0) {
      SInt16 code = funcCodes[row];
      UnaryOpType* params = nullptr;
      CompileParams(&params, inside, len - pos - 2, owner);
      if (!params) {
        Fail(token, type);
        return;
      }
      if (opToType[code] == optype_dist && MultipleParams(params)) code = static_cast<SInt16>(code + pDistribute);
      *token = reinterpret_cast<char*>(params);
      *type = code;
      return;
    }
  }
  auto* inl = ZoneArray<InlineType>(1);
  EntryType* entry = inl ? EntryAlloc(nullptr) : nullptr;
  if (!entry) {
    if (inl) ExpFree(inl);
    Fail(token, type);
    return;
  }
  inl->entry = entry;
  CompileToken(&inl->name, &inl->nameType, name, pos, owner);
  ParseInner(entry, inside);
  entry->line = -2;
  entry->owner = owner;
  SInt16 code = root.row == kRowParen ? tInlineRef : tInline;
  if (IsMultiValued(inl->nameType)) code = static_cast<SInt16>(code + pDistribute);
  *token = reinterpret_cast<char*>(inl);
  *type = code;
}

// "@+Name": the entry is looked up now and the token keeps a share of it.
void CompileDirect(char** token, SInt16* type, char* name, EntryType* owner) {
  size_t len = std::strlen(name);
  if (name[0] == '"') {
    name++;
    len = len >= 2 ? len - 2 : 0;
    name[len] = 0;
  }
  EntryRef* ref = LocateEntry(name);
  if (!ref) {
    char path[kErrNameSize];
    std::snprintf(path, sizeof path, "%s", BuildExtendedEntryName(owner));
    ReportSyntax(ScriptMessage(__cfs_ENFL), name, path, -2);
    SetEmpty(token, type);
    return;
  }
  UntrashRef(ref);
  *token = reinterpret_cast<char*>(ref);
  *type = tLitDirect;
}

void CompileOperator(char** token, SInt16* type, char* text, size_t len, const Root& root,
                     EntryType* owner) {
  SInt16 row = root.row;
  SInt16 code = opCodes[row];
  auto pos = static_cast<size_t>(root.pos);
  char* left = text;
  size_t leftLen = pos;
  char* right;
  size_t rightLen;
  if (row == kRowRefBehind || (row == kRowListGet && pos + 1 == len)) {
    // Written behind the operand: ".*" drops what follows, '?' at the end
    // selects.
    if (row == kRowListGet) code = tSelectOp;
    text[pos] = 0;
    right = left;
    rightLen = leftLen;
  } else {
    size_t opLen = 1 + (ops2[row] ? 1 : 0) + (root.compound ? 1 : 0);
    text[pos] = 0;
    right = text + pos + opLen;
    rightLen = len - pos - opLen;
  }
  if (row == kRowDirectRef) {
    CompileDirect(token, type, right, owner);
    return;
  }
  if (row == kRowLabelRef && root.pos == 0) {
    *token = ZoneCopy(right, rightLen);
    *type = tLabel;
    if (!*token) {
      Fail(token, type);
      return;
    }
    if (owner) owner->flags.o.labels = 1;
    return;
  }
  // The record says that it is an operator's: a code that a function row
  // shares reads the function's parameter list otherwise.
  if (opType[row] == optype_bin) {
    auto* bin = ZoneArray<BinaryOpType>(1);
    if (!bin) {
      Fail(token, type);
      return;
    }
    bin->operands = 2;
    CompileToken(&bin->second, &bin->secondType, right, rightLen, owner);
    CompileToken(&bin->first, &bin->firstType, left, leftLen, owner);
    if (IsMultiValued(bin->firstType) || IsMultiValued(bin->secondType))
      code = static_cast<SInt16>(code + pDistribute);
    *token = reinterpret_cast<char*>(bin);
  } else if (row == kRowFileRef) {
    auto* fileRef = ZoneArray<FileRefOpType>(1);
    if (!fileRef) {
      Fail(token, type);
      return;
    }
    fileRef->operands = 1;
    fileRef->fileIndex = -1;
    CompileToken(&fileRef->only, &fileRef->onlyType, right, rightLen, owner);
    *token = reinterpret_cast<char*>(fileRef);
  } else {
    auto* uno = ZoneArray<UnaryOpType>(1);
    if (!uno) {
      Fail(token, type);
      return;
    }
    uno->operands = 1;
    CompileToken(&uno->only, &uno->onlyType, right, rightLen, owner);
    if (IsMultiValued(uno->onlyType)) code = static_cast<SInt16>(code + pDistribute);
    *token = reinterpret_cast<char*>(uno);
  }
  if (root.compound) code = static_cast<SInt16>(code | kCompoundAssignMark);
  *type = code;
}

}  // namespace

LiteralKeywordScope::LiteralKeywordScope() {
  if (keywordScopes++ > 0) return;
  scopeThisOp = ScriptKeyword(__THIS_OP);
  scopeOwnerOp = ScriptKeyword(__OWNER_OP);
}

LiteralKeywordScope::~LiteralKeywordScope() { keywordScopes--; }

SInt16 DigitPrecedes(char* string, SInt32 pos) {
  for (SInt32 i = pos - 1; i >= 0 && !IsWordBreak(string[i]); i--)
    if (string[i] < '0' || string[i] > '9') return 0;
  return 1;
}

SInt16 RemoveXtraP(char** buffer2, SInt32* len) {
  SInt16 removed = 0;
  bool encloses = true;
  while (encloses && *len >= 2 && (*buffer2)[0] == '(' && (*buffer2)[*len - 1] == ')') {
    const char* text = *buffer2;
    SInt32 depth = 0;
    encloses = true;
    for (SInt32 i = 1; i < *len - 1; i++) {
      if (text[i] == ')') {
        if (--depth < 0) {
          encloses = false;
          break;
        }
        if (depth == 0) encloses = true;
      } else if (text[i] == '(') {
        depth++;
        encloses = false;
      }
    }
    if (encloses) {
      (*buffer2)++;
      *len -= 2;
      removed = 1;
    }
  }
  return removed;
}

SInt16 MultipleParams(UnaryOpType* unaries) {
  if (!unaries || !unaries[0].onlyType) return 0;
  return unaries[1].onlyType != 0 || IsMultiValued(unaries[0].onlyType);
}

namespace {

// The characters the balance test looks at, and the NUL that ends its
// walk; every other one it passes.
struct BalanceChars {
  bool is[256] = {};
  constexpr BalanceChars() {
    for (unsigned char c : {'\0', '"', '#', '(', ')', '[', ']', '{', '}'}) is[c] = true;
  }
};
constexpr BalanceChars kBalanceChars;

}  // namespace

namespace {

// `CheckBalance`, which on success also tells the length of the text it
// walked to the end.
SInt16 CheckBalanceLength(char* str, char* error_buffer, size_t* length) {
  int quotes = 0, parens = 0, brackets = 0, braces = 0;
  bool tooDeep = false;
  // Closing characters expected, above a bottom mark.
  char expected[kMaxBracketDepth + 1];
  int top = 0;
  expected[0] = 0;
  char* p = str;
  for (;; p++) {
    while (!kBalanceChars.is[static_cast<unsigned char>(*p)]) p++;
    char c = *p;
    if (!c) break;
    bool evenBraces = (braces & 1) == 0;
    if (c == '"' && evenBraces) {
      quotes ^= 1;
      continue;
    }
    if (quotes) continue;
    if (evenBraces) {
      if (c == '#') {
        while (p[1] && p[1] != '\r' && p[1] != '\n') p++;
        continue;
      }
      if (c == '(' || c == '[') {
        (c == '(' ? parens : brackets)++;
        if (top == kMaxBracketDepth) {
          tooDeep = true;
          break;
        }
        expected[++top] = c == '(' ? ')' : ']';
        continue;
      }
      if (c == ')' || c == ']') {
        int& count = c == ')' ? parens : brackets;
        if (--count < 0) break;
        if (expected[top--] != c) {
          count = 1;
          break;
        }
        continue;
      }
    }
    if (c == '{') braces++;
    else if (c == '}' && --braces < 0) break;
  }
  if (tooDeep) {
    std::snprintf(error_buffer, 256, "%s", kNestedTooDeeply);
    return 0;
  }
  short problem = quotes ? __cfs_QS : parens ? __cfs_PS : brackets ? __cfs_SB : braces ? __cfs_CB : -1;
  if (problem < 0) {
    // Only a walk that reached the end finds nothing open.
    *length = static_cast<size_t>(p - str);
    return 1;
  }
  std::snprintf(error_buffer, 256, ScriptMessage(__cfs_UP), ScriptMessage(problem));
  return 0;
}

}  // namespace

SInt16 CheckBalance(char* str, char* error_buffer) {
  size_t length = 0;
  return CheckBalanceLength(str, error_buffer, &length);
}

namespace {

void CompileToken(char** token, SInt16* type, char* text, size_t len, EntryType* owner) {
  DepthGuard guard;
  if (compileDepth > kMaxCompileDepth) {
    if (!serious_error) ReportTooDeep(owner);
    Fail(token, type);
    return;
  }
  if (text[0] == '#') {
    const char* noHier = ScriptKeyword(__NNOHIER);
    const char* hier = ScriptKeyword(__NHIER);
    if (*noHier && startsWith(text, noHier)) {
      *token = reinterpret_cast<char*>(static_cast<intptr_t>(kModifierNoHier));
      *type = tModifier;
    } else if (*hier && startsWith(text, hier)) {
      *token = reinterpret_cast<char*>(static_cast<intptr_t>(kModifierHier));
      *type = tModifier;
    } else {
      SetEmpty(token, type);
    }
    return;
  }
  while (len > 0 && IsTokenSeparator(*text)) {
    text++;
    len--;
  }
  while (len > 0 && IsTokenSeparator(text[len - 1])) len--;
  text[len] = 0;

  char* inner = text;
  auto innerLen = static_cast<SInt32>(len);
  if (RemoveXtraP(&inner, &innerLen)) {
    inner[innerLen] = 0;
    if (CountStringTokens(inner) >= 2) {
      EntryType* group = EntryAlloc(ScriptKeyword(__DEFAULT_INLINE_NAME));
      if (!group) {
        Fail(token, type);
        return;
      }
      ParseInner(group, inner);
      group->line = -2;
      group->owner = owner;
      *token = reinterpret_cast<char*>(group);
      *type = tListGroup;
      return;
    }
    text = inner;
    len = static_cast<size_t>(innerLen);
  }

  Root root = FindRoot(text);
  if (root.row >= 0 && opCodes[root.row] == tSub && root.pos == 0) root.row = -1;
  if (root.row < 0 || opCodes[root.row] == tLit) {
    CompileLiteral(token, type, text, len);
    return;
  }
  if (root.row == kRowBrace) {
    char* inside = text + (len > 0 ? 1 : 0);
    size_t insideLen = 0;
    if (len >= 2) {
      text[len - 1] = 0;
      insideLen = len - 2;
    } else {
      *inside = 0;
    }
    if (std::memchr(inside, '{', insideLen)) {
      BrackLitToMultCat(token, type, inside, owner);
      return;
    }
    *token = ZoneCopy(inside, insideLen);
    *type = tBrackLit;
    if (!*token) Fail(token, type);
    return;
  }
  if (root.row == kRowParen || root.row == kRowBracket) {
    CompileBracket(token, type, text, len, root, owner);
    return;
  }
  CompileOperator(token, type, text, len, root, owner);
}

void CompileParams(UnaryOpType** three, char* params, size_t len, EntryType* owner) {
  *three = nullptr;
  TokenTexts texts(params, len);
  if (!texts.ok()) {
    if (texts.limit()) ReportInEntry(texts.limit(), owner);
    serious_error = 1;
    return;
  }
  SInt16 count = texts.count();
  auto* elements = ZoneArray<UnaryOpType>(static_cast<size_t>(count) + 1);
  if (!elements) {
    serious_error = 1;
    return;
  }
  for (SInt16 i = 0; i < count; i++) {
    size_t n = 0;
    char* text = texts.next(&n);
    CompileToken(&elements[i].only, &elements[i].onlyType, text, n, owner);
    if (serious_error) break;
  }
  *three = elements;
}

}  // namespace

void FillInToken(char** token, SInt16* type, char* buffer2, EntryType* owner) {
  CompileToken(token, type, buffer2, std::strlen(buffer2), owner);
}

void FillMores(UnaryOpType** three, char* params, EntryType* owner) {
  CompileParams(three, params, std::strlen(params), owner);
}

void BrackLitToMultCat(char** token, SInt16* type, char* buffer2, EntryType* owner) {
  size_t braces = 0;
  for (const char* p = buffer2; *p; p++)
    if (*p == '{') braces++;
  auto* pieces = ZoneArray<UnaryOpType>(2 * (braces + 1));
  if (!pieces) {
    Fail(token, type);
    return;
  }
  size_t k = 0;
  char* p = buffer2;
  for (;;) {
    char* open = std::strchr(p, '{');
    if (open) *open = 0;
    pieces[k].only = ZoneCopy(p, std::strlen(p));
    pieces[k].onlyType = tLit;
    if (!pieces[k].only) {
      pieces[k].onlyType = 0;
      serious_error = 1;
      break;
    }
    k++;
    if (!open) break;
    char* close = SkipTo(open + 1, '}');
    bool closed = *close != 0;
    if (closed) *close = 0;
    CompileToken(&pieces[k].only, &pieces[k].onlyType, open + 1, static_cast<size_t>(close - (open + 1)), owner);
    k++;
    if (serious_error) break;
    p = closed ? close + 1 : close;
  }
  *token = reinterpret_cast<char*>(pieces);
  *type = tMultCat;
}

SInt16 DoTokenList(EntryType* entry, char* inBuffer) {
  LiteralKeywordScope keywords;
  serious_error = 0;
  size_t len = 0;
  if (!CheckBalanceLength(inBuffer, err_msg, &len)) {
    char balance[256];
    std::snprintf(balance, sizeof balance, "%s", err_msg);
    ReportInEntry(balance, entry);
    serious_error = 1;
    return 0;
  }
  TokenTexts texts(inBuffer, len);
  if (!texts.ok()) {
    if (texts.limit()) ReportInEntry(texts.limit(), entry);
    serious_error = 1;
    return 0;
  }
  SInt16 count = texts.count();
  entry->types = ZoneArray<SInt16>(static_cast<size_t>(count) + 1);
  entry->tokens = ZoneArray<char*>(count > 0 ? count : 1);
  if (!entry->types || !entry->tokens) {
    serious_error = 1;
    return 0;
  }
  for (SInt16 i = 0; i < count; i++) {
    size_t n = 0;
    char* text = texts.next(&n);
    CompileToken(&entry->tokens[i], &entry->types[i], text, n, entry);
    if (serious_error) return 0;
  }
  return 1;
}
