// Handing recorded responses to the data filters.
//
// Minimal form until the data-file work: `StoreData` keeps the position of
// the first record not yet delivered, skipping check and practice runs,
// and sends nothing; the data-filter manager completes it with 'Ddat'.
#pragma once

#include "platform/base/Types.h"

// Delivers the records of `Experiment.Data` added since the last delivery.
void StoreData();
// The index of the first record not yet delivered.
SInt16 StoreDataStartPos();
// A new run delivers from its first record.
void ResetStoreData();
