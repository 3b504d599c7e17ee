// Handing recorded responses to the data filters: the response-time action
// calls `StoreData` after it stored a record; the data-filter manager sends
// the records added since the last delivery with 'Ddat' (none in check and
// practice runs) and keeps the delivery position.
#pragma once

#include "platform/base/Types.h"

// Delivers the records of `Experiment.Data` added since the last delivery.
void StoreData();
