// The tokenizer: cuts script text into tokens, walks over quoted strings,
// comments and bracket groups, splits a record's tokens from its attribute
// lines, and splits plain words for the shell.
//
// A token is not simply a word between blanks: infix operators join their
// operands across blanks (a == b is the one token a==b, with the spacing
// rules of `isBin` for '-', '+', '.', '%' and the backquote), a quoted
// string with its blanks is one token, a bracket group is part of one
// token, and a comment runs to its line end as a token of its own.
//
// All routines work in place on NUL-terminated text and never read beyond
// the terminating NUL, also for unclosed quotes and brackets. Nesting is
// walked without recursion, so no depth of brackets can exhaust the stack.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "platform/base/Types.h"

// Copies the next token of `Str` into `Result` and answers where the next
// call continues, or null when no token is left. `Result` needs room for
// the rest of `Str` plus 4 characters.
char* GetConfigTok(char* Str, char* Result);
// The same, with the length of the token copied into `*length`, so that
// the caller need not measure it again.
char* GetConfigTokLength(char* Str, char* Result, size_t* length);
SInt16 CountStringTokens(char* string);

char* SkipQuote(char* string);    // the next double quote, or the NUL
char* SkipComment(char* string);  // the next CR or LF, or the NUL
// The next `what` at the current nesting level, or the NUL.
char* SkipTo(char* string, char what);
// From just inside a '{': the matching '}', or the NUL.
char* SkipCurlies(char* string);
// Behind one lexical unit (at the closing bracket of a group, at the line
// end of a comment); the NUL stays where it is. Most characters are a unit
// of their own, so only a group, quote or comment is walked out of line.
char* SkipGroup(char* text);
inline char* StandardSkip(char* text) {
  char c = *text;
  if (c == 0 || c == '"' || c == '#' || c == '(' || c == '[' || c == '{') return SkipGroup(text);
  return text + 1;
}

// The token separators (blank, tab, LF, CR, comma and, with `colon`, the
// colon), looked up instead of compared one by one: the walks test every
// character against them.
struct SeparatorChars {
  bool is[256] = {};
  constexpr explicit SeparatorChars(bool colon) {
    for (unsigned char c : {' ', '\t', '\n', '\r', ','}) is[c] = true;
    is[static_cast<unsigned char>(':')] = colon;
  }
};
inline constexpr SeparatorChars kSeparatorChars{true};
inline constexpr SeparatorChars kBlankSeparatorChars{false};
inline bool IsTokenSeparator(char c) { return kSeparatorChars.is[static_cast<unsigned char>(c)]; }
inline bool IsBlankTokenSeparator(char c) { return kBlankSeparatorChars.is[static_cast<unsigned char>(c)]; }

// The first colon, quote, comment or bracket group from `text` on, or its
// NUL: what the walks over attribute text with `StandardSkip` stop at.
struct ColonOrGroupChars {
  bool is[256] = {};
  constexpr ColonOrGroupChars() {
    for (unsigned char c : {'\0', ':', '"', '#', '(', '[', '{'}) is[c] = true;
  }
};
inline constexpr ColonOrGroupChars kColonOrGroupChars;
inline char* PassToColonOrGroup(char* text) {
  while (!kColonOrGroupChars.is[static_cast<unsigned char>(*text)]) text++;
  return text;
}

// Nonzero when the operator at `Str` continues the token in front of it:
// the operator row, or 1 for ".*". Reads the character before `Str`, which
// must exist.
SInt16 isBin(char* Str);

// From an attribute's colon, the position just in front of its name (the
// separator there), or `minimum`. Only positions above `minimum` are read.
char* BackUpOverAttribute(char* string, char* minimum);
// Cuts `*inString` into its token part (NUL-terminated in place, or an
// empty text) and its attribute part (`*inHere`); `*attribOffset` is where
// the first attribute name begins. Answers 1 when there are attributes.
SInt16 BreakOffInterface(char** inString, char** inHere, SInt32* attribOffset);

// Word `n` (from 0) of `Str` into `Result`; null when there is none or it
// is empty.
char* GetNthTok(char* Str, SInt16 n, char* Result);
