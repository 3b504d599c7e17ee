// Entry strings: inserting empty config-string slots (at the end of the
// script, before a slot, or at the end of a named "#>" block), inserting
// whole definitions, removing entry strings and include blocks, and
// handing out an entry's definition text.
//
// Keeps `ConfigStrings`, `ConfigLocations` and `ConfigUpdates` consistent:
// entry indexes are never reused, so an entry's `line` stays meaningful
// across insertions and removals elsewhere; a removed string's entry index
// holds -1. Every insertion or removal raises the change counters.
#pragma once

#include "foundations/memory/MemoryLayer.h"
#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

// The writer's rebuild of an entry's text from its tokens, set by the
// writer; while null, texts are taken as they stand.
extern void (*EntryStringsCorrectEntry)(EntryType* top, SInt16 force_entry_name);

// Empty slots before string index `in_pos` (-1 or at or beyond the end of
// the script's own strings: at their end); the entry index of the first,
// or -1 when the script would outgrow its 16-bit counts. The caller fills
// every new slot.
SInt16 NewBlockBefore(SInt16 in_pos, SInt16 size);
SInt16 NewEntryBefore(SInt16 in_pos);
SInt16 NewEntry();
// One empty slot at the end of the "#>" block whose name begins with
// `blockName`, or at the end of the script.
SInt16 NewEntryInBlock(const char* blockName);
// A copy of `def` as a new string at the end of the block `header`,
// recorded for undo as a created entry.
void InsertEntryAs(const char* def, const char* header);

// Removes the entry string at `where`, recorded for undo; a comment or
// include string is refused with a message.
void RemoveEntry(SInt16 where);
// Removes the string, or the whole include block, at `pos`: the number of
// slots removed, or -1 for a position outside the script's own strings.
SInt16 RemoveConfigBlock(SInt16 pos);

// The live config string of a top-level entry of the text, brought up to
// date; null for an attribute, a hidden or inline entry, or a bad
// reference.
char* GetEntryDefinition(EntryRef* ref);
// A copy in the current zone of an entry's definition; a hidden entry's
// copy keeps the hidden layout (name, NUL, ':', text).
char* CopyEntryDefinition(EntryType* entry);

// The entry index that names string index `location`, or 0 for none.
SInt16 LocationToIndex(SInt16 location);
// Whoever sets up the arrays anew, other than through these calls, says so.
void EntryStringsForget();

// Grow the string array and the entry-index arrays by `grow` spare slots.
void ExpandConfigStrings(SInt16 grow);
void ExpandConfigLocations(SInt16 grow);
