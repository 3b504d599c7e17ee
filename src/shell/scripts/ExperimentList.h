// A project's experiment list: one `ExpStruct` per experiment of every
// script of the project, kept in 'EXES' 1 of `HomeResource`, sorted active
// first and then by name; and the scan of a script's text for the
// experiments of its experiments entry. The menu built from it and the
// current experiment are ExperimentMenu.h's.
#pragma once

#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

// One record, 44 bytes in memory and in the archive. `confRef` is stored
// big-endian in the archive and held in host order here.
struct ExpStruct {
  char name[40];   // NUL-terminated, at most 39 characters
  UInt8 active;    // 1 listed in the menu
  UInt8 pos;       // 1-based place among its script's experiment tokens
  SInt16 confRef;  // 'CONF' id of its script
};
static_assert(sizeof(ExpStruct) == 44);

constexpr SInt16 kExpNameMax = 39;
constexpr ResType kExpListType = 'EXES';
constexpr SInt16 kExpListID = 1;

// The list in memory, or null until first read.
extern ZYMList exList;

// Equal when the script and the name (any letter case) are.
SInt16 ExCompare(const void* item, const void* stored);
// Matches an active stored record of the same name (any letter case).
SInt16 ExEnabledNameOnly(const void* item, const void* stored);
// Active before inactive, then by name without regard to case.
SInt16 ExAlphaCompare(const void* item, const void* stored);

// Reads 'EXES' 1 from `HomeResource` alone (an empty list when missing)
// and sorts it.
void GetExList();
// The list, read first when it is not in memory.
ZYMList ExList();
// Sorts the list and writes it as 'EXES' 1 "Experiment List" of
// `HomeResource`: noErr, or the resource error.
OSErr PutExList();
// Sorts with `ExAlphaCompare`, leaving `ExCompare` as the list's comparison.
void AlphabetizeExList();
// Frees the list in memory (the next use reads it again).
void ForgetExList();

// Removes every record of script `id`.
void RemoveExpForConf(SInt16 id);
// (`pos` << 16) + `confRef` of the first record named `name`; 0 when none.
SInt32 GetExpConfig(const char* name);
// 1-based index of the first active record of script `id`; 0 when none.
SInt16 FindActiveExp(SInt16 id);

// Adds the experiments of the script `addFile` (and of the files it
// includes) to the list, for script `*fileRef` (a new 'CONF' id when 0).
// Answers the list index of the last record added or found plus one; 0
// when the file will not open or its entry names none; -1 when the file is
// not a script. An include of a file that is being scanned is reported and
// skipped.
SInt16 AddThisFile(FileRec* addFile, SInt16* fileRef, SInt16 enableState);
