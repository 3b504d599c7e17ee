// The token read interface: how every subsystem reads the values of the
// script. The getters evaluate an entry's tokens (and those of the entries
// it carries) through the grab protocol with the evaluator and hand back
// one value (text in `ATokStr`, or an entry reference) or all of them (a
// `TokenValue` array released with `FreeToks`), optionally with the
// version markers that let a caller cache the result and a `TokInfo` per
// value. Also counting, membership tests, temporary entries, entry names
// and turbo mode.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

// Turbo mode: references skip their check for entries whose text changed.
extern SInt16 zym_turbo_mode;

// `*getRef`: 0 text, 2 reference, -1 whichever the value is; on return 0
// or 2. The result is `ATokStr`, an `EntryRef*`, or null.
void* GetATokOrRefWithInfoAndVersions(EntryRef* ref, SInt16 which, SInt16* getRef, TokInfo* info,
                                      VersionMarker** verPtr);
char* GetATokWithInfoAndVersions(EntryRef* ref, SInt16 which, TokInfo* info, VersionMarker** verPtr);
EntryRef* GetAReferenceWithInfoAndVersions(EntryRef* ref, SInt16 which, TokInfo* info,
                                           VersionMarker** verPtr);
// Value `which` of attribute `attrName` of `ref` (or of `ref` itself when
// the name is null) read as a decimal number, else `defval`.
SInt32 GetAttribNumberWithVersions(EntryRef* ref, const char* attrName, SInt16 which, SInt32 defval,
                                   VersionMarker** vm);

// All values; the array (valid also when empty) is released with `FreeToks`.
// `getRefs`: 0 text, 8 references, 16 references where the tokens give them.
TokenValue* GetToksOrRefsWithVersions(EntryRef* ref, SInt16* size, VersionMarker** verPtr, SInt16 getRefs);
TokenValue* GetToksWithVersions(EntryRef* ref, SInt16* size, VersionMarker** verPtr);
TokenValue* GetRefsWithVersions(EntryRef* ref, SInt16* size, VersionMarker** verPtr);
TokenValue* GetToksAndRefsWithVersions(EntryRef* ref, SInt16* size, VersionMarker** verPtr);

SInt16 CountTokensWithVersions(EntryRef* ref, VersionMarker** vm);
// The count from the list information where the entry has one.
SInt16 CountTokens(EntryRef* ref);
SInt16 AllTokensAreLiteral(EntryType* entry);
SInt16 FastRefOrTokenSearch(EntryRef* ref, SInt16 itype, const char* item);
SInt16 IsInListOfToksWithVersions(EntryRef* ref, const char* old, VersionMarker** vm);
// The entry references of `ref`'s values, after deleting (recorded for
// undo) the tokens that name no entry: reading changes the script then.
TokenValue* GetValidRefsWithVersions(EntryRef* ref, SInt16* count, VersionMarker** vm);
// While nonzero (the default), `IsInListOfRefsWithVersions` cleans the
// list it reads (`GetValidRefsWithVersions`, recorded for undo); while 0
// it passes over names of missing entries and leaves the text as it is.
// Turbo mode (a run) holds it at 0: a run reads the script, it does not
// repair it. Callers that change it restore it.
extern SInt16 validateRefList;
// The position from 1 of the first value designating the same entry as
// `old`, else 0.
SInt16 IsInListOfRefsWithVersions(EntryRef* in_ref, EntryRef* old, VersionMarker** vm);

// Value arrays.
TokenValue* ExpandTokenValueList(TokenValue* toks, SInt16 curCount, void* data, SInt16 type, TokInfo* info);
void FreeTokItems(TokenValue* tokens, SInt16 count);
void FreeToks(TokenValue* tokens, SInt16 count);
void FreeTokInfo(TokInfo* info);

// The grab protocol shared with the evaluator.
SInt16 GrabTok(EntryRef* ref, SInt16* which, GrabRec* theRec);
SInt16 GrabThisTok(EntryRef* ref, SInt16* which, GrabRec* theRec, SInt16 i);
SInt16 PushOneResult(GrabRec* theRec, TokenValue* buf, InheritRec* prevRef);
EntryRef* ResolveRef(char* name, SInt16 refFound, EntryRef* in_ref, EntryRef* from);

EntryRef* MakeTempEntry(char* data, EntryRef* carry);
// The name into `buffer` (kEntryNameBufferSize bytes; a longer name is
// cut), or null with `buffer` emptied.
constexpr int kEntryNameBufferSize = 256;
char* GetEntryName(char* buffer, EntryRef* ref);
SInt16 TurboMode(SInt16 on);
