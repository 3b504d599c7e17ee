// Token helpers shared by the builder's script forms (crossing sets,
// factor tables, run set-up): reading a token as text, finding, appending,
// inserting and removing tokens through the script engine's editing calls,
// the short decimal format, and the one quoting helper for names that go
// into expressions.
#pragma once

#include <string>
#include <vector>

#include "script/read/EntryRefs.h"

namespace forms {

// Positions count the attribute's own tokens as written (an expression
// such as @SubjectNumber is one token whatever it evaluates to), so that
// lists holding expressions ("Indices", "GroupSpecs") stay parallel.

// The number of own tokens of `ref`; 0 for null.
short TokenCount(EntryRef* ref);
// Own token `which` as written ("" when missing).
std::string TokenText(EntryRef* ref, short which);
// Every own token as written, in order.
std::vector<std::string> TokenTexts(EntryRef* ref);
// The own tokens of a parsed attribute record when every one is a plain
// word or number, as `TokenTexts` gives them for a plain reference to it;
// false (`out` partly filled) otherwise.
bool PlainTokensOf(const EntryType* entry, std::vector<std::string>* out);
// Rewrites all own tokens of `ref` from `texts`.
void SetTokenTexts(EntryRef* ref, const std::vector<std::string>& texts);
// Value `which` of `ref` as evaluated ("" when missing).
std::string ValueText(EntryRef* ref, short which);
// The position of the first token equal to `text` ignoring ASCII case, -1
// when none or `ref` is null.
short FindToken(EntryRef* ref, const char* text);

// Edits; all go through the script engine's editing interface.
void AppendToken(EntryRef* ref, const std::string& text);
// Appends where an evaluated list really ends (deep append).
void DeepAppendToken(EntryRef* ref, const std::string& text);
void InsertToken(EntryRef* ref, short before, const std::string& text);
void SetToken(EntryRef* ref, short which, const std::string& text);
void KillToken(EntryRef* ref, short which);
// Appends `fill` until `ref` has `count` tokens.
void FillTokens(EntryRef* ref, short count, const char* fill);

// A short decimal in the constants' number format.
std::string NumberText(long value);
// Reads a short decimal at the start of `text`; false when none.
bool ReadShortNumber(const std::string& text, short* value);

// `name` in double quotes for use inside an expression; false when the
// name holds a quote or a line end (the script has no escape for them, so
// such a name would change what the expression does).
bool QuoteName(const char* name, std::string* quoted);

// The sub-attribute `name` of `ref`, or null.
EntryRef* Sub(EntryRef* ref, const char* name);
EntryRef* SubOrCreate(EntryRef* ref, const char* name);
// The entry of that name, or null.
EntryRef* Entry(const char* name);
// A new entry in script block `block`; null when it cannot be made.
EntryRef* NewEntryInBlock(const char* name, const char* block);

}  // namespace forms
