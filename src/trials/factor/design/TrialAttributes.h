// How a trial's and its events' attributes are read while a trial is
// built: through the current factor-table cells first, then from the most
// specific entry of the entry list down to the least; their texts, actions
// and durations, and the stimulus texts an event hands its output device.
//
// `entries` is the entry list of the trial being built (least specific
// first), `count` how many of it to look through.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"

namespace factor {

// The value of `name` of the most specific entry that has it, as text (a
// buffer of 256 bytes the next call overwrites), or `deflt`.
const char* GetFactAttrib(EntryRef** entries, SInt16 count, const char* name, const char* deflt);
// The same value's index in `list`, or `deflt`. With `dupStatus` none the
// text is always appended; at 0 an equal text is shared; at 1 also, and a
// new text turns it to 0.
SInt16 GetFactAttrib(EntryRef** entries, SInt16 count, const char* name, ZYMList list, SInt16 deflt,
                     SInt16* dupStatus);
// The attribute's values as one text into `text`, or (text none) into
// `buffer` (256 bytes); 0 when it has none or they cannot be written.
SInt16 GetIMSString(EntryRef* ref, infstr text, char* buffer, const char* name, VersionMarker** vm);
// The first of entries[count-1] .. entries[0] with the attribute; sets
// `g_ListUsedYes` by whether the most specific entry has factors.
EntryRef* FactFindAttribFromInfoList(EntryRef** entries, const char* name, SInt16 count);

// The trial's (`mode` 1) or event's (0) actions with the duration action
// (or none) as an index array in `ActionIndexArrays`, or -1. `entries`
// ends with a none terminator at `count`.
SInt16 FactDoAction(SInt16 mode, EntryRef** entries, SInt16 count, Action* durationAction, SInt16* dupStatus,
                    VersionMarker** vm);
SInt16 FactReadFuncTypeAttrib(const char* name, EntryRef** entries, SInt16 count, ZYMList indexList,
                              SInt16* dupStatus, SInt16 extra1, SInt16 extra2, VersionMarker** vm, SInt16 mode);

// Appends the stimulus texts of `entry` to `tokensForODEV` and their
// chains to `evtInfos`; takes over one share of `chain`. 1 when a text
// was found.
SInt16 GetListOfStimuli(EntryRef* entry, InheritRec* chain, SInt16 force);
// A duration attribute's index in `EventRefStrings`, or -1 for no tokens;
// `*action` becomes none unless the duration ends on input conditions, in
// which case the action it points at is filled.
SInt16 ReadFactorDuration(EntryRef* attr, Action** action, VersionMarker** vm);

}  // namespace factor
