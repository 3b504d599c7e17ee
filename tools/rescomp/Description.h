// The text of a resource description cut into lines of tokens, and the
// conversions every type's compiler needs (numbers, Mac Roman text), with
// errors collected by line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rescomp {

struct Token {
  enum Kind { kBare, kString, kType, kBlock } kind = kBare;
  // kBare, kBlock: the UTF-8 text as written (a block's lines joined by
  // '\n'); kString, kType: Mac Roman bytes, escapes applied.
  std::string text;
  int line = 0;
};

struct Line {
  int number = 0;
  std::vector<Token> tokens;
};

// Where errors go: "path:line: message".
class Diagnostics {
 public:
  explicit Diagnostics(std::string path) : path_(std::move(path)) {}
  void Error(int line, const std::string& message);
  bool Failed() const { return !messages_.empty(); }
  const std::vector<std::string>& Messages() const { return messages_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> messages_;
};

// Cuts a description into lines of tokens. Comments run from '#' to the
// end of the line; lines without tokens are dropped. A bare token
// "<<WORD" at the end of a line takes the lines up to one that reads WORD
// (spaces around it allowed) as one block token.
std::vector<Line> Tokenize(std::string_view text, Diagnostics& diag);

// UTF-8 text to Mac Roman; false (and an error) for a character the set
// does not have or malformed UTF-8.
bool ToMacRoman(std::string_view utf8, int line, Diagnostics& diag, std::string* out);

// A whole number token (decimal, or hex after "0x", optionally negative)
// within [lo, hi]; false with an error otherwise.
bool ParseNumber(const Token& token, int64_t lo, int64_t hi, Diagnostics& diag, int64_t* value);

}  // namespace rescomp
