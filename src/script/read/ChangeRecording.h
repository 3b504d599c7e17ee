// Recording changes: every change about to be made to the open script is
// reported to `RecordChange`, which raises the versions and, while a
// change record is open, keeps what is needed to take the change back.
// Up to 10 records nest; only the innermost one receives changes. Undoing
// them is the editing layer's (script/edit/ChangeRecords.h).
//
// Reading records changes too (entry creation, removal of entry strings),
// so the recording stands here; the two texts it takes from the writer (an
// entry's text brought up to date, an expression's source text) come
// through hooks the writer and the editing interface install.
//
// Token positions are kept as undo addresses: the 1-based number of the
// value token among the entry's value tokens, so that they survive
// deletions that leave placeholders and parses that drop them.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/ZYMxConfigStructure.h"

// One entry of a change record.
struct ChangeRecord {
  SInt16 type;
  TokAddrRec addr;  // `from` holds one owner count; index an undo address or -1
  Ptr data;         // owned text or token, or null
  SInt16 info;
  // For a change inside an attribute, the attribute's place in its top
  // entry (owned text): the top entry's name, then per level a CR, the
  // attribute's position among its owner's attributes of that name, a
  // blank and the name. An undo that puts a deleted or renamed attribute
  // back from the top entry's text makes a new attribute of it; the change
  // is taken back there. Null for other changes and for entries not
  // reached through attribute lists alone.
  char* place = nullptr;
};

// A record of changes: a floating `ZYMList` of `ChangeRecord` items,
// passed by value like the list it holds.
struct ChangesRecord {
  ZYMList list;
};

constexpr SInt16 kChangesStackSize = 10;
extern ChangesRecord changesStack[kChangesStackSize];
extern SInt16 changesStackIndex;  // innermost open level, -1 when none; may pass the last slot
extern SInt16 changeRecordingOn;  // 0 while an undo without redo runs

// Levels of `scriptOperationsFlag` (the list code names its own two).
constexpr SInt16 OP_EXTERNAL = 0;
constexpr SInt16 OP_LIST_ACCESS = 2;
constexpr SInt16 OP_ENTRY_CHANGE = 3;
// The highest kind of operation done since a caller set it to -1.
extern SInt16 scriptOperationsFlag;

// The whole source text of expression `which` of `ref` into `out`: set by
// the editing interface, which alone records expression changes.
extern SInt16 (*ChangeRecordingReadExpression)(EntryRef* ref, SInt16 which, infstr out);

ChangesRecord NewChangesRecord();
void StartRememberingChanges(ChangesRecord changes);
void StopRememberingChanges(ChangesRecord changes);
// `addr` may be null; `data` is handed over (types 1, 2, 4 and 11: a token
// taken out of an entry, of type word `info`; types 5 and 10: a text the
// caller keeps, of which a copy is taken).
void RecordChange(TokAddrRec* addr, SInt16 type, Ptr data, SInt16 info);
// A token taken out of the open script that no change record keeps: values
// read before the change may still point into its text, so it is kept until
// the next full reference purge frees it (`ReleaseRetiredTokens`).
void RetireToken(Ptr data, SInt16 info);
// Frees the retired tokens; only where no value read earlier can be held.
void ReleaseRetiredTokens();
// Forgets the retired tokens without freeing them: a script's zone, which
// held them, has just been released whole.
void ForgetRetiredTokens();

// Token index to undo address, in place.
void Address2UndoAddress(TokAddrRec* addr);
// Undo address to token index, in place. `addMode` 1: past the last value
// means the terminator; -1: it means no such value (0); 0: reported.
SInt16 UndoAddress2Address(TokAddrRec* addr, SInt16 addMode);

// Raises the versions of `entry` and of the entries that own it, and the
// script's general version.
void IncrementVersion(EntryType* entry);

// Raised by every change to any entry's attributes or their names (the
// edits, their undoing, entries made, parsed and freed), so that what is
// filed by attribute name can tell it still holds; wide, unlike the
// entries' own counters, so that it never comes round.
extern UInt32 attribsGeneration;
