// The entry table: the parsed entries of the current script, found by name
// through a hash of chains over the config strings. An entry is parsed on
// its first lookup and again after its text was replaced, its references
// and versions then moved to the new tree. Also hidden entries (parsed
// entries that exist only in memory), creating and deleting entries in the
// script text, releasing entries and tokens, the names of the script's
// entries, and the registries of lists and crossings reset before a run.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/EntryRefs.h"

struct CrossType;

extern EntryTableRec** EntryTable;  // `tableHashSize` chain heads (Malloc)
extern SInt16 tableHashSize;
// The record size `EntryAlloc` allocates next; set to ask for one hidden
// entry, after which it is back at the plain size.
extern SInt16 entryAllocSize;
extern SInt32 hiddenAllocCount;     // live hidden entries
extern ZYMList ListOfLists;         // EntryRef* of entries with list information, one share each
extern ZYMList ListOfCrosses;       // CrossType*, no shares

constexpr SInt16 kEntryAllocPlain = 40;
constexpr SInt16 kEntryAllocHidden = 42;

// 1.5 chains per config string, at least 50, at most 32767; computed
// wide so that no count of strings overflows.
SInt16 TableHashSizeFor(SInt32 numConfigStrings);
// The chain of `name`: ASCII letters folded, each byte as a signed 8-bit c
// adding (c rem 13) * (c quo 7); the sum is kept in 32 bits, so long names
// cannot overflow it, and taken modulo `tableHashSize`.
SInt16 Hash(const char* name);

// A fresh, empty table for the current config strings; also fills the
// operator tables and resets the reference pool. Returns 1.
SInt16 MakeEntryTable();
// The same sized for `numConfigStrings` strings.
SInt16 MakeEntryTable(SInt32 numConfigStrings);
// A new record for `name` at the end of its chain, or null when `findable`
// is set and a findable record of that name exists.
EntryTableRec* GetNewTablePos(const char* name, SInt16 findable);

// `keyword` is an entry name, or a name and an attribute path joined by
// ">>"; it must be writable (it is cut and restored). Null when there is
// no such entry or its text fails to parse.
EntryRef* FindEntry(char* keyword, SInt16 useQuick);
EntryRef* LocateEntry(char* keyword);

// The text of entry `keyword` behind its "::" into `putHere` (when given),
// with its offset in its config string: the entry index, or 0.
SInt16 GetLine(char* keyword, infstr putHere, SInt32* start_offset);
// Finds and parses entry `keyword` into a new record stored in
// `*tableEntry`: the record, or null (nothing left allocated).
EntryType* LoadEntry(char* keyword, EntryType** tableEntry);

// A cleared record in the zone with a copy of `name` (null stays null).
EntryType* EntryAlloc(const char* name);
// Parses an entry text (cut up in place) into `entry`: `entry`, or null
// after a reported error.
EntryType* MakeEntry(EntryType* entry, char* buffer, SInt16 line, SInt32 start_offset);
// The attribute lines of `text` at depth `ext` into `entry->attribs`: 1,
// or 0 after a reported error.
SInt16 DoAttribList(EntryType* entry, char* text, SInt16 mark, SInt16 ext, SInt32 start_offset);
// Moves the references and versions of a parsed-again entry to its new
// tree, attributes and inline entries included.
void ChangeAllEntryReferences(EntryType* olde, EntryType* newe, SInt16 incrementVers);

// Creating an entry in the script text (keyword "::" def, two CRs).
EntryRef* AllocNewEntryInBlockWithDef(char* keyword, SInt16 addToFile_ignored, char* blockName, char* def);
EntryRef* AllocNewEntryInBlock(char* keyword, SInt16 addToFile, char* blockName);
EntryRef* AllocNewEntry(char* keyword, SInt16 addToFile);

// Removes an entry's record from the table, by name or by pointer;
// `*line` gets its entry index, or -1 when there is none.
void UnallocEntryByNameOrPtr(const char* keyword, EntryType* entry, SInt16* line, SInt16 killEntry);
void UnallocEntry(const char* keyword, SInt16* line, SInt16 killEntry);
// Removes an entry from the table and its text from the script.
void DeleteEntry(char* keyword);

EntryRef* MakeHiddenEntry(const char* name);
void RemakeHiddenEntry(EntryType* oldEntry);
// Moves the record of an entry whose name changed to its new chain.
void CorrctHash(EntryType* entry, const char* oldName);
// Empties every chain without releasing the records: the memory that held
// them is being released whole.
void ForgetEntryTableRecords();
// The names of the script's entries (a new string list).
ZYMList ListOfGlobalEntries();

// Releases the tokens and attributes; the name when `freeName` > 0, the
// record itself when `freeName` >= 0. References to it become invalid.
void FreeEntry(EntryType* entry, SInt16 freeName);
// Releases what one token owns: texts, operand trees, inline entries and
// token groups. Distributed and compound-assignment tokens own the tree of
// their base code.
void ReleaseTokenType(char* token, SInt16 type);
void FreeListInfoForEntry(EntryType* entry);
// The number of type words before the closing 0.
SInt16 contentlen(SInt16* content);
// 1 for tokens that count as values (not a comment, modifier, label or
// deleted token, nor the terminator).
SInt16 IsValueToken(SInt16 type);

void AddListToList(EntryRef* ref);
void RemoveListFromLists(EntryType* entry);
void AddCrossToList(CrossType* cross);
void RemoveCrossFromList(CrossType* cross);
void ResetAllLists();
