// The tokenizer and the skipping routines.
#include "script/read/ConfigTokenize.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

#include "foundations/memory/MemoryLayer.h"
#include "script/read/ConfigOperators.h"

namespace {


bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// "=>" and "@>" are tokens by themselves.
bool StartsArrow(const char* s) { return (s[0] == '=' || s[0] == '@') && s[1] == '>'; }

// The characters other than operator characters that end or shape a word:
// the end, separators, ';' and quotes.
struct WordStops {
  bool is[256] = {};
  constexpr WordStops() {
    for (unsigned char c : {'\0', ' ', '\t', '\n', '\r', ',', ':', ';', '"'}) is[c] = true;
  }
};
constexpr WordStops kWordStops;

// The characters that the scan of a word simply copies: neither a stop
// nor an operator character. Built on first use from the operator table,
// which is filled before any code runs.
struct PlainWordChars {
  bool is[256] = {};
};
const PlainWordChars& ThePlainWordChars() {
  static const PlainWordChars chars = [] {
    PlainWordChars set;
    for (int c = 0; c < 256; c++) set.is[c] = !kWordStops.is[c] && !IsSymbolChar(static_cast<char>(c));
    return set;
  }();
  return chars;
}

// The characters an expression level looks at besides its closing one.
struct NestingChars {
  bool is[256] = {};
  constexpr NestingChars() {
    for (unsigned char c : {'\0', '"', '(', '[', '{', '#'}) is[c] = true;
  }
};
constexpr NestingChars kNestingChars;

// Each level of `SkipNested` holds the closing character an expression
// waits for, or this mark for literal text inside braces. A `what` of NUL
// never reaches `SkipNested` (see `SkipTo`), so the mark is unambiguous.
constexpr char kCurlyLevel = 0;

// Walks nested groups with an explicit stack of levels, so that deep
// nesting cannot exhaust the call stack. An expression level stops at its
// closing character; a brace level treats everything but braces as plain
// text.
char* SkipNested(char* s, char firstLevel) {
  std::string levels(1, firstLevel);
  for (;;) {
    char c = *s;
    char level = levels.back();
    if (level != kCurlyLevel && c != level && !kNestingChars.is[static_cast<unsigned char>(c)]) {
      s++;
      continue;
    }
    if (!c) return s;
    if (level == kCurlyLevel) {
      if (c == '}') {
        if (levels.size() == 1) return s;
        levels.pop_back();
      } else if (c == '{') {
        levels.push_back('}');
      }
      s++;
      continue;
    }
    if (c == level) {
      if (levels.size() == 1) return s;
      levels.pop_back();
      s++;
      continue;
    }
    switch (c) {
      case '"':
        s = SkipQuote(s + 1);
        if (*s) s++;
        break;
      case '(':
        levels.push_back(')');
        s++;
        break;
      case '[':
        levels.push_back(']');
        s++;
        break;
      case '{':
        levels.push_back(kCurlyLevel);
        s++;
        break;
      case '#':
        s = SkipComment(s + 1);
        if (*s) s++;
        break;
      default:
        s++;
    }
  }
}

// The index of the separator in front of the attribute name whose colon is
// at `colon`, or -1 when the name begins the text; nothing in front of
// `text` is read.
ptrdiff_t FrontOfName(const char* text, ptrdiff_t colon) {
  ptrdiff_t p = colon;
  while (p > -1 && IsTokenSeparator(text[p])) p--;
  if (p > -1 && text[p] == '"') {
    p--;
    while (p > -1 && text[p] != '"') p--;
    return p > -1 ? p - 1 : -1;
  }
  while (p > -1 && !IsTokenSeparator(text[p])) p--;
  return p;
}

// `isBin` with the character in front given, so that a position at the
// start of a text can be tested.
SInt16 IsBinAfter(const char* s, char prev) {
  char c = s[0];
  if (!IsSymbolChar(c)) return 0;
  char next = s[1];
  SInt16 row = firstRowOf[static_cast<unsigned char>(c)];
  while (row >= 0 && ops2[row] && ops2[row] != next) row = nextRowOf[row];
  if (row < 0) return 0;
  if (opType[row] != optype_bin) return row == kRowRefBehind ? 1 : 0;
  bool prevSep = IsBlankTokenSeparator(prev);
  bool nextSep = IsBlankTokenSeparator(next);
  if (row == kRowMod && nextSep && !prevSep) return 0;
  if ((row == kRowItem || row == kRowLabelRef) && prevSep && !nextSep) return 0;
  if ((row == kRowSub || row == kRowAdd) && prevSep && !nextSep && next != '=') return 0;
  return row;
}

// Whether the scan of a word stops at `s`: the first infix row of this
// character fits here, and the character is not one that joins a word.
bool StopsScan(const char* s) {
  char c = *s;
  if (!IsSymbolChar(c) || c == '-' || c == '+' || c == '.' || c == '%') return false;
  for (SInt16 row = firstRowOf[static_cast<unsigned char>(c)]; row >= 0; row = nextRowOf[row]) {
    if (opType[row] != optype_bin) continue;
    return !ops2[row] || ops2[row] == s[1];
  }
  return false;
}

}  // namespace

char* SkipQuote(char* string) {
  while (*string && *string != '"') string++;
  return string;
}

// Decision of the project: a comment ends at a CR or an LF everywhere.
char* SkipComment(char* string) {
  while (*string && !IsLineEnd(*string)) string++;
  return string;
}

char* SkipTo(char* string, char what) {
  if (what == 0) return string + std::strlen(string);
  return SkipNested(string, what);
}

char* SkipCurlies(char* string) { return SkipNested(string, kCurlyLevel); }

char* SkipGroup(char* text) {
  switch (*text) {
    case 0:
      return text;
    case '"': {
      char* q = SkipQuote(text + 1);
      return *q ? q + 1 : q;
    }
    case '#':
      return SkipComment(text);
    case '(':
      return SkipTo(text + 1, ')');
    case '[':
      return SkipTo(text + 1, ']');
    case '{':
      return SkipCurlies(text + 1);
    default:
      return text + 1;
  }
}

SInt16 isBin(char* Str) { return IsBinAfter(Str, Str[-1]); }

char* GetConfigTok(char* Str, char* Result) {
  size_t length = 0;
  return GetConfigTokLength(Str, Result, &length);
}

char* GetConfigTokLength(char* Str, char* Result, size_t* length) {
  char* r = Result;
  *r = 0;
  *length = 0;
  char* s = Str;
  while (*s && IsTokenSeparator(*s)) s++;
  if (!*s) return nullptr;
  if (*s == ';' || StartsArrow(s)) {
    size_t n = (*s == ';') ? 1 : 2;
    std::memcpy(r, s, n);
    r[n] = 0;
    *length = n;
    return s + n;
  }
  // A comment is the whole token.
  if (*s == '#') {
    while (*s && !IsLineEnd(*s)) *r++ = *s++;
    *r = 0;
    *length = static_cast<size_t>(r - Result);
    return s;
  }
  const PlainWordChars& plain = ThePlainWordChars();
  SInt16 pending = -1;
  for (;;) {
    char startChar = *s;
    if (pending >= 0) {
      *r++ = *s++;
      if (ops2[pending] && *s) *r++ = *s++;
      if (mods[pending] && *s == mods[pending]) *r++ = *s++;
      while (*s && IsBlankTokenSeparator(*s)) s++;
    }
    // Prefix operators written in front of an operand join the token.
    if (IsSymbolChar(startChar)) {
      for (SInt16 k = 0; k < prefixRowCount; k++) {
        SInt16 row = prefixRows[k];
        if (row == kRowLitArrowAt) continue;
        if (s[0] != ops1[row] || (ops2[row] && s[1] != ops2[row])) continue;
        *r++ = *s++;
        if (ops2[row]) *r++ = *s++;
      }
    }
    while (*s && !IsTokenSeparator(*s) && *s != ';' && !StartsArrow(s)) {
      while (plain.is[static_cast<unsigned char>(*s)]) *r++ = *s++;
      char c = *s;
      if (!c || IsTokenSeparator(c) || c == ';' || StartsArrow(s)) break;
      if (c == '(' || c == '[' || c == '{') {
        char* end = (c == '{') ? SkipCurlies(s + 1) : SkipTo(s + 1, c == '(' ? ')' : ']');
        if (*end) end++;
        size_t n = static_cast<size_t>(end - s);
        std::memcpy(r, s, n);
        r += n;
        s = end;
      } else if (c == '"') {
        char* end = SkipQuote(s + 1);
        size_t n = static_cast<size_t>(end - s);
        std::memcpy(r, s, n);
        r += n;
        *r++ = '"';
        s = *end ? end + 1 : end;
      } else if (StopsScan(s)) {
        break;
      } else {
        *r++ = *s++;
      }
    }
    if (*s == ':') *r++ = ':';
    while (*s && IsTokenSeparator(*s)) s++;
    // A comment between an operand and an infix operator is dropped.
    if (*s == '#') {
      char* behind = SkipComment(s);
      while (*behind && IsBlankTokenSeparator(*behind)) behind++;
      if (IsBinAfter(behind, behind[-1])) s = behind;
    }
    if (!*s || *s == ';' || StartsArrow(s)) break;
    SInt16 row = IsBinAfter(s, s > Str ? s[-1] : ' ');
    if (!row) break;
    pending = row;
  }
  *r = 0;
  *length = static_cast<size_t>(r - Result);
  return *Result ? s : nullptr;
}

SInt16 CountStringTokens(char* string) {
  SInt32 len = static_cast<SInt32>(std::strlen(string));
  char* scratch = Malloc(len + 4);
  if (!scratch) return 0;
  SInt16 count = 0;
  char* at = string;
  while ((at = GetConfigTok(at, scratch)) != nullptr && count < 32767) count++;
  Free(scratch);
  return count;
}

char* BackUpOverAttribute(char* string, char* minimum) {
  ptrdiff_t front = FrontOfName(minimum + 1, string - (minimum + 1));
  return minimum + 1 + front;
}

SInt16 BreakOffInterface(char** inString, char** inHere, SInt32* attribOffset) {
  char* text = *inString;
  char* p = PassToColonOrGroup(text);
  while (*p && *p != ':') p = PassToColonOrGroup(StandardSkip(p));
  if (!*p) {
    *inHere = p;
    return 0;
  }
  ptrdiff_t front = FrontOfName(text, p - text);
  char* name = text + front + 1;
  *attribOffset = static_cast<SInt32>(front + 1);
  if (front < 0) {
    *inString = p + std::strlen(p);  // no tokens: an empty text, the end of the whole one
  } else {
    text[front] = 0;
  }
  *inHere = name;
  return 1;
}

char* GetNthTok(char* Str, SInt16 n, char* Result) {
  *Result = 0;
  char* s = Str;
  while (*s && IsTokenSeparator(*s)) s++;
  if (!*s) return nullptr;
  for (SInt16 word = 0; word < n; word++) {
    if (*s == '^') s++;
    if (*s == '"') {
      s = SkipQuote(s + 1);
      if (*s) s++;
    } else {
      while (*s && !IsTokenSeparator(*s)) s++;
    }
    if (*s) s++;
    while (*s && IsTokenSeparator(*s)) s++;
    if (!*s) return nullptr;
  }
  char* r = Result;
  if (*s == '^') *r++ = *s++;
  if (*s == '"') {
    char* end = SkipQuote(s + 1);
    size_t len = static_cast<size_t>(end - (s + 1));
    std::memcpy(r, s + 1, len);
    r += len;
  } else {
    while (*s && !IsTokenSeparator(*s)) *r++ = *s++;
    if (*s == ':') *r++ = ':';
  }
  *r = 0;
  return *Result ? Result : nullptr;
}
