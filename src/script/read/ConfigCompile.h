// The token compiler: turns the token texts of one record into the typed
// token trees of ZYMxConfigStructure.h.
//
// `FillInToken` finds the operator that binds most loosely (brackets raise
// everything inside them by 100 levels), splits the text there and compiles
// the pieces recursively, so every token becomes a tree whose inner nodes
// are operators, built-in function calls, inline entries and brace
// literals, and whose leaves are literals. Values are not computed here,
// except that "@+" looks its entry up at once.
//
// All texts handed in are writable and are cut up in place; everything
// kept is copied into the current memory zone.
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

// Compiles `inBuffer` into `entry->tokens` and `entry->types`: 1, or 0
// after a reported error (the record is then not to be used).
SInt16 DoTokenList(EntryType* entry, char* inBuffer);
void FillInToken(char** token, SInt16* type, char* buffer2, EntryType* owner);
// A parameter array ended by an element of type 0.
void FillMores(UnaryOpType** three, char* params, EntryType* owner);
void BrackLitToMultCat(char** token, SInt16* type, char* buffer2, EntryType* owner);

// While one of these lives, the keywords a literal may be (this, owner)
// are looked up once for everything compiled, not for every literal; they
// cannot change during a compile. Nested ones change nothing.
class LiteralKeywordScope {
 public:
  LiteralKeywordScope();
  ~LiteralKeywordScope();
  LiteralKeywordScope(const LiteralKeywordScope&) = delete;
  LiteralKeywordScope& operator=(const LiteralKeywordScope&) = delete;
};

// 1 when quotes, parentheses, square brackets and braces balance; else 0
// with a message in `error_buffer` (256 bytes). Parentheses and square
// brackets nested deeper than `kMaxBracketDepth` are refused as nested too
// deeply.
SInt16 CheckBalance(char* str, char* error_buffer);
constexpr int kMaxBracketDepth = 255;

// Expressions nested deeper than this are refused, so that no text can
// exhaust the call stack of the recursive compiler.
constexpr int kMaxCompileDepth = 1000;

SInt16 MultipleParams(UnaryOpType* unaries);
// Whether the word in front of `pos` is all digits (an empty word is).
SInt16 DigitPrecedes(char* string, SInt32 pos);
// Removes every pair of parentheses that encloses the whole text; answers
// whether it removed any. The caller terminates the shortened text.
SInt16 RemoveXtraP(char** buffer2, SInt32* len);
