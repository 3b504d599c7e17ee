// Building one trial of the Original builder ('BB1T'): every token of the
// trial entry's value is one event (plain variant), or a reference to an
// event entry whose value tokens are the event's stimuli (revised); the
// attributes of each event are read along the source chains of its tokens.
// Also the attribute and action reads the build shares.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

namespace original {

// 1 when built; 0 when an event's type names no output device or block
// mode selects no block (both reported).
SInt16 BuildOneOrigTrial(TrialType* trial, ExperimentType* exp);

// The attribute along the first source of `sources` that has it, or none.
EntryRef* FindAttribFromInfoList(ZYMList sources, const char* name);

// The attribute's text (`gims_buffer`), or `deflt` when it is missing or
// has no value.
const char* GetIMSAtt(ZYMList sources, const char* name, const char* deflt);
// The same added to `list`: its index, or `deflt` when missing. With a dup
// status the text is added without duplicates, and a text new to the list
// sets the status to 0.
SInt16 GetIMSAtt(ZYMList sources, const char* name, ZYMList list, SInt16 deflt, SInt16* dup);

// The reader of one action attribute: appends action indices to `dest`;
// negative when they must not be shared, 0 after a reported error.
using ActionReader = SInt16 (*)(EntryRef* entry, TokenValue* toks, SInt16 tokCount, infstr dest,
                                VersionMarker** vers, SInt16 mode);
// Every distinct attribute `name` along the sources through `reader`, then
// `second` and `first` when not -1: the index of the block of indices in
// `lists`, or -1 for none. A nonzero dup status becomes 0 when the actions
// must not be shared.
SInt16 ReadFuncTypeAttrib(const char* name, ZYMList sources, ZYMList lists, ActionReader reader, SInt16* dup,
                          SInt16 first, SInt16 second, SInt16 mode);
// The actions of an event (mode 0) or a trial (mode 1), with the event's
// duration action when given.
SInt16 DoAction(const char* name, ZYMList sources, Action* durationAction, SInt16* dup, SInt16 mode);
// A duration on conditions: the duration text's index, with the end action
// in `*action`; -1 when the action could not be made.
SInt16 OrigBuildDurationAction(EntryRef* attribute, Action* action);

// Gives back what a build holds (also when a cancel unwinds it).
void ReleaseBuild();

}  // namespace original
