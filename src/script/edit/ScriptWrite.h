// Writing scripts back: regenerates the config string of every changed
// entry from its parsed form and its old text, and saves the config
// strings to the script file and to its written-back included files
// through a safe save.
//
// A rewrite keeps the experimenter's text: unchanged tokens, attributes and
// comments are copied from the old string character for character; only
// tokens flagged added or replaced, new attributes and renamed entries are
// written from their values, and deleted attributes are left out. The same
// walk reads and replaces the source text of expressions for the editing
// interface (the expression actions below).
//
// Files: ScriptWrite.cpp (rewriting entries and tokens, quoting),
// ScriptWriteSave.cpp (saving files, the slot walks).
#pragma once

#include "foundations/files/FileRec.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/EntryStrings.h"  // LocationToIndex

// Expression actions, set for one walk of the writer.
enum : SInt16 {
  expr_READ_EXPR = 1,
  expr_READ_ALL = 2,
  expr_WRITE_EXPR = -1,
  expr_WRITE_ALL = -2,
};
extern SInt16 expressionAction;
extern TokAddrRec* expressionActAddress;  // the entry meant, and the token index for 1 and -1
extern ZYMList expressionList;            // read into (2) or written from (-2)
extern char* expressionWriteBuffer;       // the new text of the token replaced (-1)
extern infstr expressionRead;             // the old text of the token read or replaced

// 1 when a write failed (`configDirty` then stays set), 0 on success.
SInt16 SaveConfig();
// Walks the slots of one file from `strings[0]` to its block end and, with
// `writeit`, writes them: the number of slots walked, negative when a write
// of this file or of a file it writes back failed.
SInt16 SaveConfigTypeFile(FileRec* fileRec, char** strings, SInt16 writeit);

void UpdateAllEntries();
using CorrectPatchProc = void (*)(EntryType* entry);
void CorrectAllEntries(CorrectPatchProc PatchProc);
// `force_entry_name`: -1 rewrite even when unchanged, 0 only when changed,
// above 0 also write the entry's current name over the old one.
void CorrectEntry(EntryType* entry, SInt16 force_entry_name);

SInt16 CorrectEntryRecurs(EntryType* entry, char** inData, infstr* inHere, SInt16 ext, SInt16 skipColons,
                          SInt16 trailSpaces, SInt16 force_entry_name, SInt32 owner_start);
char* WriteOutTheToken(SInt16* in_type, char* token, char* data, infstr newdata, SInt16 doExpAct,
                       SInt16* in_comment);
// 1 when `token` must be written between quote characters; a token holding
// a double quote is written between braces (the quote characters are then
// set to '{' and '}').
SInt16 NeedQuotes(char* token, SInt16* openQuote, SInt16* closeQuote);
// The token word of a deleted literal's placeholder once an undo has put
// the literal back just behind it: the writer gives the literal back the
// spelling the placeholder's old text has (quotes or none).
extern char undoneDeletionMark[1];
char* SkipBack(char* pos, char* minpos, SInt16 target, SInt16 literal);
SInt16 IsEntryParent(EntryType* entry, EntryType* parented);
SInt16 IsAppropriateColon(char* temp, SInt16 ext);
