// Handing recorded responses to the data filters.
#include "runtime/data/StoreData.h"

#include "runtime/data/DFILs.h"

namespace {

bool held = false;

}  // namespace

void StoreData() {
  if (!held) DeliverStoredData();
}

StoredDataHold::StoredDataHold() : saved_(held) { held = true; }

StoredDataHold::~StoredDataHold() { held = saved_; }
