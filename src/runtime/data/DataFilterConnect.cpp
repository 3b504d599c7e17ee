// Connecting data filters (least form, see the header).
#include "runtime/data/DataFilterConnect.h"

#include "runtime/extensions/ExtensionRegistry.h"

// Keeps each connected extension's ID once, with one hold taken on connecting and given back on
// cleanup, beside a list of names that the items index.
ZYMList DataFilters = nullptr;
ZYMList DataFilterNames = nullptr;

SInt32 ConnectDataFilter(const char* name) {
  if (!DataFilters) DataFilters = InitZYMList(sizeof(DataFilterItem), structure, 1);
  if (!DataFilterNames) DataFilterNames = InitZYMList(0, Cstring, 5);
  if (!name || !DataFilters || !DataFilterNames) return 0;
  const SInt32 id = LoadQORX(name, 0);
  if (!id) return 0;
  // Checked before securing, so a filter named twice takes no second hold.
  for (SInt16 i = 0; i < DataFilters->count; ++i)
    if (static_cast<DataFilterItem*>(GetFromList(DataFilters, i))->id == id) return 1;
  if (!SecureQORX(id)) return 0;
  DataFilterItem item{id, AddToZYMList(DataFilterNames, name, 1)};
  AddToZYMList(DataFilters, &item, 0);
  return 1;
}

void CleanUpDataFilters() {
  if (DataFilters) {
    // The holds go back while the list still has the IDs.
    for (SInt16 i = 0; i < DataFilters->count; ++i)
      ReleaseQORX(static_cast<DataFilterItem*>(GetFromList(DataFilters, i))->id);
    KillList(DataFilters);
  }
  if (DataFilterNames) KillList(DataFilterNames);
  // Null again, so the next connection builds new lists.
  DataFilters = nullptr;
  DataFilterNames = nullptr;
}

void OpenDataFilters() {}

void CloseDataFilters() { CleanUpDataFilters(); }
