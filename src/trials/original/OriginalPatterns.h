// The caches of the Original builder: a known trial pattern lets a later
// trial reuse a whole trial record and its events' records, a known event
// pattern lets an event reuse an event record; then only the stimuli are
// made anew. A pattern matches when the source chains are equal and every
// version marker it kept is still current. The arrays live in the compiled
// experiment's zone; the patterns hold shares of what they keep and are
// freed at 'BRES'.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"
#include "trials/original/OriginalState.h"

namespace original {

// The stimuli of event i of the trial being built (revised variant).
TokenValue* StimuliOf(SInt16 i, SInt16* count);

// The cached trial's record, with its start event in `*evtStart`; -1 when
// trial caching is off or nothing matches. Equal chains of `toks` are
// replaced by the cached ones.
SInt16 CheckForTrialPattern(SInt16 count, TokenValue* toks, SInt16* evtStart);
void AddTrialPattern(SInt16 rec, SInt16 evtStart, SInt16 count, TokenValue* toks, VersionMarker* vers);
void FreeOneTrialPattern(KnownTrialPattern* pattern);
void FreeTrialPatterns();

// The cached event's record, with its stimulus in `*stimulus` and its
// markers (one share) in `*vers`; -1 when event caching is off or nothing
// matches.
SInt16 CheckForEventPattern(TokInfo* info, TokenValue* stimuli, SInt16 count, SInt32* stimulus, VersionMarker** vers);
void AddEventPattern(SInt16 rec, TokInfo* info, SInt32 stimulus, TokenValue* stimuli, SInt16 count);
void FreeEventPatterns();

}  // namespace original
