// The services with which the trials builders compile action definitions
// and condition-based durations into the compiled experiment. An action
// definition is a triple: a states list (input conditions), the token
// "=>", and an action list (the action entries the conditions trigger).
// These write only into the lists of `Experiment`; binding a compiled
// action to its function comes when the trial is prepared.
//
// The default durations of the output devices are in
// runtime/experiment/DefaultDurations.*.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

// Reads the triples of the action attribute `entry` (its tokens and
// references) and appends the `Experiment.Actions` index of each action
// compiled to `dest`, 16 bits each. The number of actions, negative when
// the last action list added new strings (so the builder shares no block
// of indices); 0 after a reported error. `mode` is not used.
SInt16 ReadStdActions(EntryRef* entry, TokenValue* toks, SInt16 tokCount, infstr dest, VersionMarker** vers,
                      SInt16 mode);
// Compiles a states list into a mask index array (`*masksIndex`, -1 for no
// mask) and the variable-condition masks of its START and END elements
// (-1 for none). 1, or 0 when a named entry is missing.
SInt16 ReadActionPredicateList(EntryRef* ref, SInt16* masksIndex, SInt32* startMask, SInt32* endMask,
                               VersionMarker** vm);
// Compiles each action entry of an action list into `destList` with the
// mask fields already set in the action `newQ` belongs to, appending each
// index to `dest`; how many. `*dup_in` is 1 when no new string was added,
// and only then are equal actions and index arrays shared.
SInt16 FullReadStdFuncs(EntryRef* ref, infstr dest, ZYMList destList, QueueFunc* newQ, VersionMarker** vm,
                        SInt16* dup_in, SInt16 mode);

// The `EventRefStrings` index of the duration text of a condition-based
// duration: "TIME:<first value>" from the first time-out condition among
// `toks`, else the trial-end keyword.
SInt16 GetDurationString(TokenValue* toks, SInt16 tokCount);
// Compiles the end action of an event whose duration ends on the input
// conditions of `attrib`; `toks` stay the caller's. 1, or 0 on failure.
// Without a time-out the action is active until its own event ends
// (`EventRef` -4, as binding would make it). Conditions that name only
// input devices not connected, with no time-out, are a cancelling error
// (the event could never end) and give 0.
SInt16 BuildDurationAction(EntryRef* attrib, TokenValue* toks, SInt16 count, SInt16 durStr, Action* act,
                           VersionMarker** vers);
// The call part of a duration action: `EndEvent` of its own event, with no
// parameters; active until the event ends unless the duration has a
// time-out. `event_name` is not used.
void EM_SetDurationFunction(const char* event_name, Action* action, SInt16 durStr);
// 1 when `string` contains the time-out keyword (any case), else 0.
SInt16 EM_DurationStringHasTimeout(const char* string);
