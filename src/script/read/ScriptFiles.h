// The script-file layer: opening a script in a zone of its own, reading its
// file (with included files and the auto-appended scripts) into the config
// strings, the header line's version check and in-place update, switching
// between open scripts, the line reader for CR, LF and CR LF text, and the
// two version stamps of a referenced entry.
//
// Owns the config-string globals of the current script and the script's
// change counters. An include line is followed by its include slot: null
// when the included strings follow, or one of the two marks below, which
// are not strings; every walk over the slots must test with
// `IsConfigString` before it reads one.
//
// Files: ScriptFiles.cpp (globals, opening, closing, switching, version
// stamps), ScriptRead.cpp (reading files and includes), ScriptVersion.cpp
// (the header line).
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

// Include slot marks.
inline char* const kPendingIncludeMark = reinterpret_cast<char*>(intptr_t{-1});
inline char* const kFailedIncludeMark = reinterpret_cast<char*>(intptr_t{-2});

// Whether a slot holds text: not null and not an include mark.
inline bool IsConfigString(const char* slot) {
  return slot && slot != kPendingIncludeMark && slot != kFailedIncludeMark;
}

// The current script's config strings and their companion tables.
extern char** ConfigStrings;        // slots, a null after the last one
extern SInt16 NumConfigStrings;     // slots before the final null
extern SInt16 OpenEntries;          // spare slots beyond the final null
extern SInt16* ConfigLocations;     // entry index -> slot; -1 once removed
extern SInt16 NumConfigLocations;
extern SInt16 OpenLocations;        // spare entry indexes
extern char* ConfigUpdates;         // entry index -> must be parsed again
extern SInt16 scriptStringCount;    // slots of the script file itself
extern SInt16 ConfigHere;           // 1 once a script has been read
extern SInt16 configDirty;
extern FileRec ConfigFile;
extern ScriptRec* currentScript;

// Where the current script's arrays stand: a cache kept beside them is
// trusted only while they stand where it was made.
struct ScriptLayout {
  char** strings = nullptr;
  SInt16* locations = nullptr;
  SInt16 numStrings = 0;
  SInt16 numLocations = 0;
  ScriptRec* script = nullptr;

  static ScriptLayout Now() {
    return ScriptLayout{ConfigStrings, ConfigLocations, NumConfigStrings, NumConfigLocations, currentScript};
  }
  bool operator==(const ScriptLayout&) const = default;
};

// Change counters of the script, shared with the editing interface: every
// change raises `scriptGeneralVersion`, every insertion, removal or rename
// of config strings `configStringsVersion`; `configDirty` stays untouched
// while `disableConfigDirty` is set.
extern SInt16 scriptGeneralVersion;
extern SInt16 configStringsVersion;
extern SInt16 disableConfigDirty;

// Scripts read after every script (`FileRec` items), filled by the shell.
extern ZYMList autoAppendList;
// Tells the live script window that a read made new slots, so that it maps
// its lines again. The script editor registers it at its start-up; null
// without an editor, as then no live window can be open.
extern void (*ScriptSlotsChangedHook)();
// Set by a `__NO_INCL_PSH` line during a read.
extern SInt16 noAutoAppends;
// While set, include lines are added alone, without slot or block.
extern SInt16 DoNotLoadIncludes;

// Includes nested deeper than this are refused like a failed include, so
// that a long chain of files cannot run out of open files.
constexpr int kMaxIncludeDepth = 64;

// The line reader and the position mover of `CLoadFromDisk`: get(buffer,
// size, stream) reads at most size - 1 characters of one line, ending
// after its line end; move shifts the read position by a signed offset.
using ConfigGetProc = char* (*)(char* buffer, int size, FILE* stream);
using ConfigMoveProc = void (*)(FILE* stream, SInt32 offset);

// Opens and reads a script; the record stays current. Null when it was not
// read, with the previous script current again.
ScriptRec* OpenScript(FileRec* in_pFile, SInt32 zoneSize);
// Frees everything of the script; when it was current, no script is.
void CloseScript(ScriptRec* script);
// Saves the current globals into the current record and makes `script`
// current; null only saves.
void ChangeScript(ScriptRec* script);

// Reads `ConfigFile` into the globals: 1, or 0 when it was not read.
SInt16 GetConfig();
char** LoadConfigStrings(SInt16* in_pNumConfigStrings);
// Appends the file's strings and block end to `Result`, an array of string
// pointers: 1, or 0 when the file was not read.
SInt16 CLoadFromFile(FileRec* fileRec, infstr Result);
void CLoadFromDisk(FILE* f, infstr Result, ConfigGetProc get, ConfigMoveProc move);
// Reads the include whose slot `pos` holds the pending mark: 1, or 0 (the
// slot then holds the failed mark). An open script window then gets a new
// line map (`SetUpSE`).
SInt16 LoadIncluded(SInt16 pos);

// 1 to read the file, 0 not to; `canUpdate` allows the header rewrite.
SInt16 CheckFileVersion(FILE* FP, const char* name, SInt16 canUpdate);
// 1 when version `a` is newer than version `b`.
SInt16 NewerVersion(const char* a, const char* b);
SInt16 GetLetterValue(SInt16 l);

OSErr FigureIncludeFile(FileRec* file, const char* inc);
// 1 when the line holds "::" outside quoted runs and before a comment;
// `*quoteState` carries an open quoted run from line to line.
SInt16 LookForColons(const char* searchMe, SInt16* quoteState);
// Whether a line (of no open quoted run) begins with an include keyword.
SInt16 IsIncludeLine(const char* line);
// The slot of the block end of the include block whose include line is
// slot `pos`, nested include blocks skipped whole; `limit` (the final
// null) when the block is not closed before it.
SInt16 IncludeBlockEnd(char** strings, SInt16 pos, SInt16 limit);

// The pointer array `Result` of the readers.
void AddToArray(infstr Result, const char* addMe, SInt32 size);
SInt32 ArrayCount(infstr Result);
char* ArrayAt(infstr Result, SInt32 i);
void ArraySet(infstr Result, SInt32 i, char* value);

void fmove(FILE* f, SInt32 offset);
void TEXTmove(FILE* f, SInt32 offset);
// Reads one line of a file with CR, LF or CR LF line ends: the line ends
// just after its line end, and a CR LF pair is one line end (when the CR
// takes the buffer's last place, its LF is left for the next read).
char* Qor_Fgets(char* o_pcData, int in_sMaxLength, FILE* in_pStream);

SInt16 GetEntryVersion(EntryRef* ref);
SInt32 GetEffectiveVersion(EntryRef* ref, SInt16 accessed);

void LoadConfigFileSegment();
void CleanExpString();
