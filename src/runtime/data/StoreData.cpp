// Handing recorded responses to the data filters.
#include "runtime/data/StoreData.h"

#include "runtime/data/DFILs.h"

void StoreData() { DeliverStoredData(); }
