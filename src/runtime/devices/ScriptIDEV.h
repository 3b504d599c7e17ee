// The script-condition input device and action "ScriptWhen" ('ScWn'): a
// mask names a script entry, and whenever the entry's value has changed
// since it was last read and its first token is true, the actions waiting
// on the mask fire once and are detached. Its action "ScriptEval"
// evaluates named entries for their side effects.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryTable.h"

// One condition; its index in `evals` is its mask number.
struct EvalRec {
  EntryRef* ref;      // the entry; the device holds one share
  VersionMarker* vm;  // the version chain of its last reading
  SInt16 truth;       // whether that reading was true
  ZYMList actions;    // the attached action references (pointers), in order
};

// The device's data record: the clock of the last evaluation that could
// fire.
struct ScriptState {
  SInt32 time;
};

// Conditions, equal when they refer to the same entry; null while the
// device is not connected.
extern ZYMList evals;
extern ScriptState lastExecuteTime;

// True unless the token is missing, "FALSE" in any case, or exactly "0".
bool ScriptTokenIsTrue(const char* token);

SInt16 ScriptConnect(Ptr attribRef, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint);
SInt16 ScriptNull();
// The mask of the entry the condition names; an entry that does not exist
// is reported and cancels the run.
SInt32 MakeScriptMask(const char* condition, Ptr attribRef);
void AddScriptMaskAction(SInt32 mask, Ptr actionRef, SInt16 event);
void DelScriptMaskAction(SInt32 mask, Ptr actionRef);
// 1 when some condition fired. All that fire in one poll report one time.
SInt16 ScriptPoll();
void ScriptFlush();
SInt16 ScriptDisconnect();
char* GetScriptDataString(Ptr data, const char* delimiter);
// 'PGPP': the parameters of "ScriptEval", copies of the entry names.
SInt16 FactGetEvalActionParams(SInt16 dataSpecifier, void* data, SInt32 ID);
// 'SptE': evaluates each named entry; a name no entry bears is reported
// and the next one follows.
SInt16 EvaluateScriptEntryContent(SInt16 dataSpecifier, void* data, SInt32 ID);
