// Handing recorded responses to the data filters: the response-time action
// calls `StoreData` after it stored a record; the data-filter manager sends
// the records added since the last delivery with 'Ddat' (none in check and
// practice runs) and keeps the delivery position.
//
// Writing a row must not delay a trial's events, so while a trial's timed
// loop runs the records wait: the run control holds the delivery around
// `run_trial` and delivers when it returns, before the next trial; the
// close of the data filters delivers what a cancelled trial left.
#pragma once

#include "platform/base/Types.h"

// Delivers the records of `Experiment.Data` added since the last delivery,
// or leaves them for the end of the hold while one lasts.
void StoreData();

// Holds `StoreData` while it lives; also when a cancel unwinds it, since
// the records left then go with the close.
class StoredDataHold {
 public:
  StoredDataHold();
  ~StoredDataHold();
  StoredDataHold(const StoredDataHold&) = delete;
  StoredDataHold& operator=(const StoredDataHold&) = delete;

 private:
  bool saved_;
};
