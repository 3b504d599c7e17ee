// Looking up the events of a compiled trial by number.
//
// Minimal form until the preparation of compiled trials lands: only
// `EventName`, which the compiled experiment's queries need; the lookups by
// name and the function table's lookups come with that work.
#pragma once

#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"

// Special event references that stand for no event of the trial.
enum : SInt16 {
  kEventRefTrialEnd = -3,   // the end of the trial (EMTEK)
  kEventRefForceOne = -4,   // EMFOOK
  kEventRefForceAll = -5,   // EMFOAK
  kEventRefUnknown = -99,   // a lookup that failed (EMUEK)
};

// The name of event `event_num` (0 to NumEvents - 1) of trial `t`, "" when
// the event has none, or the keyword of a special reference; null after
// reporting any other number.
char* EventName(TrialType* t, SInt16 event_num);
