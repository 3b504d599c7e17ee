// The editing interface: the one way the rest of the program changes the
// open script in memory. Token edits change an entry's token arrays and
// raise its versions (its text is regenerated from the tokens later, by the
// writer); expression edits change the source text of value tokens and
// mark the entry for parsing again. Every change is reported to the undo
// layer (`RecordChange`) before it is made.
//
// Value numbers (`which`) count values as the token lookup delivers them,
// from 0; expression numbers count the value tokens of an entry's own
// arrays, from 0. Comments, modifiers, labels and deleted tokens are no
// values.
//
// Files: EditInterface.cpp (token edits, helpers),
// EditInterfaceText.cpp (expression texts, attribute heads, renaming).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/edit/ScriptWrite.h"  // the expression actions
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"
#include "script/read/ChangeRecording.h"  // the operation levels, IncrementVersion
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"

// Index of a token address that means "after the last token".
constexpr SInt16 kAfterLastToken = 0x7FFF;

// Turns the text handed to an edit into the stored token word (a copy, or
// a new inline token); `entry` is the entry that will hold it.
using TokenProc = char* (*)(char* text, EntryType* entry);

// Token edits by value number.
void SetATok(EntryRef* ref, SInt16 which, char* newtok);
void SetInlineEntry(EntryRef* ref, SInt16 which, char* name);
void SetOrAddATok(EntryRef* ref, SInt16 which, char* newTok);
// `which` -1 appends; `deep` nonzero inserts where the value comes from,
// -1900 also with shallow resolution.
void AddATok(EntryRef* ref, SInt16 which, SInt16 deep, char* newtok);
void FillToksUpTo(EntryRef* ref, SInt16 count, char* val);
// With `killAll` 0 only a literal may be deleted.
void KillATok(EntryRef* ref, SInt16 which, SInt16 killAll);
// Deletes values from `which` on, so that at most `which` are left.
void KillAllToksAfter(EntryRef* ref, SInt16 which, SInt16 killVersion);
// Deletes every value token of the reference's own entry.
void EmptyContentLine(EntryRef* ref);

// Token edits by address, for the undo layer and the evaluator.
void SpecSetATok(TokAddrRec* addr, char* newTok, SInt16 type, TokenProc proc);
void SpecAddATok(TokAddrRec* addr, char* newtok, SInt16 newtype, TokenProc proc);
void SpecKillATok(TokAddrRec* addr, char* ignored, SInt16 killAll);

// The token of a new, empty inline entry named `name`, owned by `entry`.
char* MakeNewInlineToken(char* name, EntryType* entry);

// Expression texts.
SInt16 GetOrSetExpression(EntryRef* ref, SInt16 which, char* expr, SInt16 buflen, SInt16 action);
SInt16 GetAllExpressions(EntryRef* ref, ZYMList strings);
void SetAllExpressions(EntryRef* ref, ZYMList strings);
SInt16 CountExpressions(EntryRef* ref);
void CopyEntry(EntryRef* to, EntryRef* from);
// The whole text of expression `which` (no length limit) into `out`
// (emptied first): 1, or 0 when there is no such expression.
SInt16 ReadExpressionText(EntryRef* ref, SInt16 which, infstr out);
// The offset just after the head of attribute `name` at `depth` in an
// entry's text, or the offset of its terminating zero.
SInt16 LookForAttributeStart(char* text, SInt16 start, char* name, SInt16 depth);
// Where `entry`'s own text begins inside its top entry's text `text`.
char* ReadDownToEntry(EntryType* entry, char* text);

// Names.
void ChangeEntryName(EntryRef* ref, char* newName);
void ChangeAttribName(EntryRef* ref, char* oldName, char* newName);

// Helpers. The others the edits use stand where reading needs them too:
// `TopEntry` and `TopReference` in EntryRefs.h, `IsValueToken` in
// EntryTable.h, `IncrementVersion` in ChangeRecording.h.
char* DuplicateString(char* string);
