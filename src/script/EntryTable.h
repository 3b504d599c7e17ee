// The entry table: the parsed entries of the current script, found by name
// through a hash of chains, and the routines that create, parse and release
// entry records.
//
// EARLY FORM. This holds what the token compiler needs until the entry-table
// work completes it: the table with its hash, lookups of entries already in
// the table (no config strings are read yet, and a ">>" path finds nothing),
// entry records, parsing of an entry's own tokens (its attribute lines are
// not parsed yet: `attribs` stays empty), and the release of records and
// tokens. References are plain zone records until the reference pool exists.
#pragma once

#include "platform/base/Types.h"
#include "script/ZYMxConfigStructure.h"

extern EntryTableRec** EntryTable;  // `tableHashSize` chain heads (Malloc)
extern SInt16 tableHashSize;

// 1.5 chains per config string, at least 50, at most 32767; computed
// wide so that no count of strings overflows.
SInt16 TableHashSizeFor(SInt32 numConfigStrings);
// The chain of `name`: ASCII letters folded, each byte as a signed 8-bit c
// adding (c rem 13) * (c quo 7); the sum is kept in 32 bits, so long names
// cannot overflow it, and taken modulo `tableHashSize`.
SInt16 Hash(const char* name);

// A fresh, empty table (of `TableHashSizeFor(numConfigStrings)` chains);
// also makes sure the operator tables are filled. Returns 1.
SInt16 MakeEntryTable(SInt32 numConfigStrings = 0);
// A new record for `name` at the end of its chain, or null when `findable`
// is set and a findable record of that name exists.
EntryTableRec* GetNewTablePos(const char* name, SInt16 findable);

EntryRef* FindEntry(char* keyword, SInt16 useQuick);
EntryRef* LocateEntry(char* keyword);

// A cleared record in the zone with a copy of `name` (null stays null).
EntryType* EntryAlloc(const char* name);
// Parses an entry text (cut up in place) into `entry`: `entry`, or null
// after a reported error.
EntryType* MakeEntry(EntryType* entry, char* buffer, SInt16 line, SInt16 start_offset);
// Releases the tokens and attributes; the name when `freeName` > 0, the
// record itself when `freeName` >= 0.
void FreeEntry(EntryType* entry, SInt16 freeName);
// Releases what one token owns: texts, operand trees, inline entries and
// token groups. Distributed and compound-assignment tokens own the tree of
// their base code.
void ReleaseTokenType(char* token, SInt16 type);
// The number of type words before the closing 0.
SInt16 contentlen(SInt16* content);

// One more owner of `ref`.
void UntrashRef(EntryRef* ref);
