// Data-file references: files a script names through "f^" or "FileRef",
// read into entries of their own. A word list becomes an entry whose tokens
// are the file's words; a file beginning "#nonliteral" is read as an entry
// body (tokens and attributes) into a temporary entry. Loaded files are
// cached per script by the name the script wrote and read again when their
// modification date changes; a missing file is asked for.
//
// Owns the cache `fileRefs`. The entries themselves live in the script's
// zones and go with them.
#pragma once

#include <cstdint>

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

// One loaded data file.
struct FRInfo {
  char* fileName;   // the name as the script wrote it (the key)
  char* cheatName;  // null, or the file the user chose in its place
  EntryRef* ref;    // the entry made from the file; the cache holds a keep share
  SInt32 date;      // modification date of the file read (1904 seconds), 0 when unknown
};

// The cache of the current script, or null before its first use.
extern ZYMList fileRefs;

// `LoadFileRef`'s answer when the file was not read.
inline EntryRef* const kFileNotRead = reinterpret_cast<EntryRef*>(intptr_t{-1});

// Room for the short name `LoadFileRef` hands back, terminator included.
constexpr int kDataFileNameSize = 256;
// The longest word list an entry can hold (its type words end with a 0).
constexpr SInt16 kMaxDataFileWords = 32766;

// The entry made from data file `name` (as written in the script), loaded
// or taken from the cache. When the file cannot be read the user is asked
// for it; `replacement` (may be null) then gets the chosen file's name.
// Null when the user cancelled, after the cancel procedures ran.
EntryRef* FindFileEntryRef(char* name, infstr replacement);

// Reads data file `fileName` (script-relative) into a new entry and takes a
// keep share of its reference. `name_out` (kDataFileNameSize bytes, may be
// null) gets the file's own name. `kFileNotRead` when the file could not be
// opened or read (reported unless `suppressErr`) or did not parse.
EntryRef* LoadFileRef(char* fileName, SInt16 suppressErr, char* name_out);

// Modification date of the file `filepath` names, 0 when unknown.
SInt32 GetModifyDate(char* filepath);

// 0 when `fileName` is the record's name, case ignored.
SInt16 FileRefMatch(char* fileName, FRInfo* rec);

// Empties the cache when the script closes, giving back its shares; call it
// while the script's references still exist (before they are all purged).
// It touches no entry, so the zones may already be closed.
void EmptyFileRefs();
// Forgets the cache when the entry table is built anew; touches neither
// references nor entries, which may already be gone.
void DiscardFileRefs();
