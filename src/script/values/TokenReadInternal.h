// Steps shared by the getters of the token read interface.
#pragma once

#include "platform/base/Types.h"
#include "script/model/TokenValue.h"
#include "script/model/VersionMarkers.h"

struct EntryRef;

// The next entry of a carry chain, or null.
EntryRef* CarriedRef(EntryRef* node);

// The scratch string's flags as a getter found them.
struct GrabInfState {
  SInt16 flags;
  bool valid;
};
GrabInfState PrepareGrabInf(bool lock);
void RestoreGrabInf(const GrabInfState& state);

// The collection fields of `gf` as a getter found them.
struct CollectionState {
  UInt8 collect;
  VersionMarker* markers;
};
// Starts a collection with a marker for `ref` when `collect` is set.
CollectionState StartCollection(EntryRef* ref, bool collect);
// Appends the collected markers to `*verPtr` (when given), releases them
// and puts the saved fields back.
void FinishCollection(const CollectionState& saved, VersionMarker** verPtr);

// Runs `work` so that a cancel comes back as no value at top level (false)
// and, inside an outer shelter, resets the request flags on its way out.
bool RunProtected(SInt16 (*work)(void* data), void* data, SInt16* result);
