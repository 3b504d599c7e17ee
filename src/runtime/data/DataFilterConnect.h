// Connecting the experiment's data filters: the connected filters' IDs
// in connection order and their names.
//
// Least form until the data-filter manager's own work: connecting and
// clearing only; opening, delivering and closing come with that work.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"

struct DataFilterItem {
  SInt32 id;
  SInt16 name;  // index in `DataFilterNames`
};

// The connected filters (`DataFilterItem`, duplicates refused) and their
// names; null until the first connection.
extern ZYMList DataFilters;
extern ZYMList DataFilterNames;

// Loads and holds the filter `name`: 1, or 0 without a message when it is
// null or no extension of that name loads.
SInt32 ConnectDataFilter(const char* name);
// 'Dopn' and 'Dcls' to the connected filters: nothing is sent until the
// data-filter manager's own work.
void OpenDataFilters();
void CloseDataFilters();
// Gives back every hold and destroys both lists.
void CleanUpDataFilters();
