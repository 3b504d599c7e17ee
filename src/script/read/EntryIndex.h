// The entry index: the entry name each config string defines (ASCII case
// folded, as the lookup compares), so that finding an entry's defining
// string takes no scan of the script. `GetLine` answers through it exactly
// what the walk over the slots answers, reading a pending include on the
// way when the walk would have reached it first.
//
// Built on first use after a new entry table or a change of script, and
// kept up to date by the calls that insert, remove or replace config
// strings. A slot made by `NewBlockBefore` is watched until it holds a
// string, so a caller may fill it directly; whoever else replaces the text
// of an existing slot says so with `EntryIndexReplaced`.
#pragma once

#include <cstddef>

#include "platform/base/Types.h"

// Forgets everything; the index is built again on its next use.
void EntryIndexForget();
// `count` new entry indexes from `first`, their slots empty for now.
void EntryIndexInserted(SInt16 first, SInt16 count);
// The string of entry index `index` went with a removed block; then the
// block's `count` slots are gone.
void EntryIndexRemoved(SInt16 index);
void EntryIndexStringsRemoved(SInt16 count);
// The slot of entry index `index` holds a new text (or mark).
void EntryIndexReplaced(SInt16 index);

// The first string the walk over the slots reaches that defines `keyword`
// (`length` bytes, not empty): its entry index (as `LocationToIndex`
// gives it), `*slot`, and in `*text` where its text starts after the "::".
// `*text` stays null when there is none.
SInt16 EntryIndexLookup(const char* keyword, size_t length, const char** text, SInt16* slot);

// Whether a slot holds an include line (of either keyword).
bool IsIncludeString(const char* slot);
// Where the text behind "Name::" starts when the string `s` defines
// `keyword` (`length` bytes, ASCII case folded), or null.
const char* EntryTextOf(const char* s, const char* keyword, size_t length);
