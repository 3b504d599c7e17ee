// Edits made straight on parsed entries, as the editing layer makes them
// (flagged token words, attribute marks, version bumps through the change
// report), for the tests of the writer.
#pragma once

#include <cstring>
#include <string>

#include "foundations/memory/ExpZone.h"
#include "script/edit/ChangeRecords.h"
#include "script/edit/ScriptWrite.h"
#include "script/read/EntryTable.h"

namespace write_test {

inline char* ZoneText(const char* text) {
  auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(std::strlen(text) + 1)));
  std::strcpy(copy, text);
  return copy;
}

inline void Bump(EntryType* entry) {
  entry->version[0]++;
  for (EntryType* e = entry; e; e = e->owner) RaiseTreeVersion(e);
}

// Token `i` replaced by the literal `text`.
inline void SetLiteral(EntryRef* ref, SInt16 i, const char* text) {
  EntryType* e = ref->entry;
  TokAddrRec addr{ref, i};
  RecordChange(&addr, changeSetTok, e->tokens[i], e->types[i]);
  e->tokens[i] = ZoneText(text);
  e->types[i] = static_cast<SInt16>(tLit | kTokenReplacedMark);
}

// Token `i` deleted: it stays as a null token whose old text is skipped.
inline void KillToken(EntryRef* ref, SInt16 i) {
  EntryType* e = ref->entry;
  TokAddrRec addr{ref, i};
  RecordChange(&addr, changeKillTok, e->tokens[i], e->types[i]);
  e->tokens[i] = nullptr;
  e->types[i] = static_cast<SInt16>(tNull | kTokenReplacedMark);
}

// The literal `text` appended to the tokens of `entry`.
inline void AppendLiteral(EntryType* e, const char* text) {
  SInt16 n = contentlen(e->types);
  auto* types = static_cast<SInt16*>(ExpMalloc(static_cast<SInt32>((n + 2) * sizeof(SInt16))));
  auto* tokens = static_cast<char**>(ExpMalloc(static_cast<SInt32>((n + 1) * sizeof(char*))));
  for (SInt16 k = 0; k < n; k++) {
    types[k] = e->types[k];
    tokens[k] = e->tokens[k];
  }
  types[n] = static_cast<SInt16>(tLit | kTokenAddedMark);
  tokens[n] = ZoneText(text);
  types[n + 1] = 0;
  ExpFree(e->types);
  ExpFree(e->tokens);
  e->types = types;
  e->tokens = tokens;
  Bump(e);
}

// A new attribute `name` of `owner` holding one literal.
inline EntryType* AddAttribute(EntryType* owner, const char* name, const char* value) {
  SInt16 n = 0;
  while (owner->attribs && owner->attribs[n]) n++;
  auto* attribs = static_cast<EntryType**>(ExpMalloc(static_cast<SInt32>((n + 2) * sizeof(EntryType*))));
  for (SInt16 k = 0; k < n; k++) attribs[k] = owner->attribs[k];
  EntryType* a = EntryAlloc(name);
  a->owner = owner;
  a->line = 1;
  a->types = static_cast<SInt16*>(ExpMalloc(2 * sizeof(SInt16)));
  a->tokens = static_cast<char**>(ExpMalloc(sizeof(char*)));
  a->types[0] = static_cast<SInt16>(tLit | kTokenAddedMark);
  a->types[1] = 0;
  a->tokens[0] = ZoneText(value);
  a->attribs = static_cast<EntryType**>(ExpMalloc(sizeof(EntryType*)));
  a->attribs[0] = nullptr;
  attribs[n] = a;
  attribs[n + 1] = nullptr;
  if (owner->attribs) ExpFree(owner->attribs);
  owner->attribs = attribs;
  Bump(a);
  return a;
}

inline void DeleteAttribute(EntryType* attribute) {
  attribute->line = -3;
  Bump(attribute->owner);
}

}  // namespace write_test
