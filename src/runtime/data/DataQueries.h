// The data queries: what data filters and device modules read of the
// compiled experiment about trials, events, responses and variables. `t` is
// a trial number counted from 1, `e` an event of that trial (0 its start
// event); a trial or event that does not exist gives null, 0 or "", so a
// filter's question never stops a run.
//
// Also, at the end, the trial lookups these readers need from the
// preparation of compiled trials, declared as that work declares them.
#pragma once

#include "platform/base/Types.h"
#include "runtime/trials/EventLookup.h"

SInt16 DataGetNumTrials();
SInt16 DataGetNumConditions();
// The condition name of trial t, null when its record names none.
char* DataGetConditionString(SInt16 t);
SInt16 DataGetConditionNum(SInt16 t);
SInt16 DataGetTrialStatus(SInt16 t);
// The number of events of trial t, its start event included.
SInt16 DataGetNumEvents(SInt16 t);
// The event's name, the keyword of a special reference, or null for an
// event the trial does not have.
char* DataGetEventName(SInt16 t, SInt16 e);
// The same for messages about a trial's event: "" for a trial or event
// that does not exist, which is not reported.
const char* DataFindEventName(SInt16 t, SInt16 e);
// The event's tag, null when it has none.
char* DataGetEventTag(SInt16 t, SInt16 e);
// `buf` (at least kStimStringSize bytes) filled with the stimulus text as
// its device prints it, cut at the first '|'; "" when the device gives
// none. Answers `buf`.
char* DataGetEventStimString(SInt16 t, SInt16 e, char* buf);
// Milliseconds from the start of the trial.
SInt32 DataGetActualOnset(SInt16 t, SInt16 e);
// The onset in the timer's own milliseconds.
SInt32 DataGetRawActualOnset(SInt16 t, SInt16 e);
SInt32 DataGetActualDuration(SInt16 t, SInt16 e);
// The text of a response label, null for a negative label.
char* DataGetResponseLabel(SInt16 label);

// The run-time variable of that name, 0 when there is none.
SInt32 GetVariableByName(const char* name);
char* GetVariableName(SInt32 var);
// The variable's value as text, valid until the next call; "" for a value
// without a text form.
char* GetVariableValueAsString(SInt32 var);
