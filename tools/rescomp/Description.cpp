// Tokens of resource descriptions and the text conversions.
#include "Description.h"

#include <cstdio>

#include "platform/text/MacRoman.h"

namespace rescomp {

// Cuts description text into lines of tokens and converts their numbers and quoted text. Tokenize
// splits the text first, then walks each line: quoted tokens go through ReadQuoted, which hands
// the stretches between escapes to ToMacRoman, while bare tokens stay UTF-8 until a caller passes
// them to ParseNumber. Errors gather in the caller's Diagnostics, and cutting goes on after a bad
// line, so one run can report several. A returned list of lines is therefore no sign of success;
// Failed() tells.
void Diagnostics::Error(int line, const std::string& message) {
  messages_.push_back(path_ + ":" + std::to_string(line) + ": " + message);
}

namespace {

// Decodes one UTF-8 character at `at`; -1 when malformed.
int32_t DecodeUTF8(std::string_view s, size_t* at) {
  const auto b0 = static_cast<uint8_t>(s[*at]);
  int extra = 0;
  uint32_t cp = 0;
  if (b0 < 0x80) {
    ++*at;
    return b0;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    return -1;
  }
  // `*at + extra` is the index of the character's last byte: a three-byte lead at index 5 of a
  // 7-byte string needs index 7 and is refused.
  if (*at + extra >= s.size()) return -1;
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<uint8_t>(s[*at + i]);
    if ((b & 0xC0) != 0x80) return -1;
    // Each continuation byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest code point for each count of extra bytes. C0 80 decodes to 0, below 0x80, so overlong
  // forms are refused, as are surrogates; `*at` moves only on success.
  static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  *at += 1 + extra;
  return static_cast<int32_t>(cp);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Reads a quoted run starting at the quote `q` at s[*at]; escapes give raw
// bytes, the rest is UTF-8 turned into Mac Roman.
bool ReadQuoted(std::string_view s, size_t* at, char q, int line, Diagnostics& diag, std::string* out) {
  size_t i = *at + 1;
  std::string plain;
  // Converts through a temporary because ToMacRoman clears its output, which would wipe the text
  // already gathered in `out`.
  auto flush = [&]() {
    std::string converted;
    if (!ToMacRoman(plain, line, diag, &converted)) return false;
    *out += converted;
    plain.clear();
    return true;
  };
  // Comparing single bytes is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or
  // above, so none can pass for a quote or backslash.
  while (i < s.size() && s[i] != q) {
    if (s[i] != '\\') {
      plain += s[i++];
      continue;
    }
    // The pending text goes out before the escape's byte, which keeps the order and keeps that
    // byte out of the UTF-8 conversion.
    if (!flush()) return false;
    if (i + 1 >= s.size()) break;
    const char e = s[i + 1];
    i += 2;
    switch (e) {
      case '\\': *out += '\\'; break;
      case '"': *out += '"'; break;
      case '\'': *out += '\''; break;
      case 'r': *out += '\r'; break;
      case 'n': *out += '\n'; break;
      case 't': *out += '\t'; break;
      case '0': *out += '\0'; break;
      case 'x': {
        const int hi = i < s.size() ? HexDigit(s[i]) : -1;
        const int lo = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
        if (hi < 0 || lo < 0) {
          diag.Error(line, "\\x needs two hex digits");
          return false;
        }
        *out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        diag.Error(line, std::string("unknown escape \\") + e);
        return false;
    }
  }
  if (i >= s.size()) {
    diag.Error(line, "unterminated quote");
    return false;
  }
  if (!flush()) return false;
  *at = i + 1;
  return true;
}

}  // namespace

bool ToMacRoman(std::string_view utf8, int line, Diagnostics& diag, std::string* out) {
  // Replaces what `out` held; after a failure it keeps the characters converted before the bad
  // one.
  out->clear();
  for (size_t at = 0; at < utf8.size();) {
    const int32_t cp = DecodeUTF8(utf8, &at);
    if (cp < 0) {
      diag.Error(line, "malformed UTF-8");
      return false;
    }
    const int mac = UnicodeToMacRoman(static_cast<uint32_t>(cp));
    if (mac < 0) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "U+%04X has no Mac Roman character", static_cast<unsigned>(cp));
      diag.Error(line, buf);
      return false;
    }
    *out += static_cast<char>(mac);
  }
  return true;
}

bool ParseNumber(const Token& token, int64_t lo, int64_t hi, Diagnostics& diag, int64_t* value) {
  const std::string& s = token.text;
  bool ok = token.kind == Token::kBare && !s.empty();
  size_t i = 0;
  const bool negative = ok && s[0] == '-';
  if (negative) ++i;
  int base = 10;
  // Needs a digit after the prefix. A lone "0x" stays decimal and fails at the 'x'; "-0x10" gives
  // -16.
  if (ok && s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses a lone "-", which has no digits left.
  ok = ok && i < s.size();
  int64_t v = 0;
  for (; ok && i < s.size(); ++i) {
    const int d = HexDigit(s[i]);
    // HexDigit also accepts letters, so `d >= base` refuses them in decimals. The limit is tested
    // before multiplying, which keeps `v` far inside 64 bits however long the token; such a token
    // is reported as no number, not as out of range.
    if (d < 0 || d >= base || v > (int64_t{1} << 40)) ok = false;
    v = v * base + d;
  }
  if (negative) v = -v;
  if (!ok) {
    diag.Error(token.line, "expected a number, found '" + s + "'");
    return false;
  }
  if (v < lo || v > hi) {
    diag.Error(token.line, s + " is out of range " + std::to_string(lo) + " to " + std::to_string(hi));
    return false;
  }
  *value = v;
  return true;
}

std::vector<Line> Tokenize(std::string_view text, Diagnostics& diag) {
  std::vector<std::string_view> raw;
  // `<=` lets empty text, or text after a final newline, give one empty line; the loop ends
  // because `start` then becomes size + 1.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    raw.push_back(l);
    start = end + 1;
  }

  std::vector<Line> lines;
  for (size_t n = 0; n < raw.size(); ++n) {
    const std::string_view s = raw[n];
    const int number = static_cast<int>(n + 1);
    Line line{number, {}};
    size_t at = 0;
    bool bad = false;
    while (!bad) {
      while (at < s.size() && IsSpace(s[at])) ++at;
      // A '#' inside quotes never gets here, since ReadQuoted has already passed over it.
      if (at >= s.size() || s[at] == '#') break;
      Token t;
      t.line = number;
      if (s[at] == '"' || s[at] == '\'') {
        t.kind = s[at] == '"' ? Token::kString : Token::kType;
        bad = !ReadQuoted(s, &at, s[at], number, diag, &t.text);
      } else {
        // A quote or '#' also ends a bare token, so ab"c" gives two tokens without a space between
        // them.
        const size_t start = at;
        while (at < s.size() && !IsSpace(s[at]) && s[at] != '"' && s[at] != '\'' && s[at] != '#') ++at;
        t.text.assign(s.substr(start, at - start));
      }
      if (!bad) line.tokens.push_back(std::move(t));
    }
    // The whole line is dropped, including tokens read before the bad one.
    if (bad) continue;
    // A block marker takes the following lines as they stand.
    if (!line.tokens.empty() && line.tokens.back().kind == Token::kBare &&
        line.tokens.back().text.rfind("<<", 0) == 0) {
      Token& block = line.tokens.back();
      const std::string word = block.text.substr(2);
      if (word.empty()) {
        diag.Error(number, "'<<' needs an end word");
        continue;
      }
      block.kind = Token::kBlock;
      block.text.clear();
      size_t m = n + 1;
      // Trim serves only the comparison; the block keeps its lines' indentation, quotes and '#'.
      // Lines a and b give "a\nb", with no newline after the last.
      for (; m < raw.size() && Trim(raw[m]) != word; ++m) {
        if (m > n + 1) block.text += '\n';
        block.text += raw[m];
      }
      if (m >= raw.size()) {
        diag.Error(number, "block without its end line '" + word + "'");
        // Nothing is left to cut, so the outer loop ends after this line, which is still added
        // with the block read so far.
        n = raw.size();
      } else {
        // The loop's increment then steps past the end line.
        n = m;
      }
    }
    if (!line.tokens.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace rescomp
