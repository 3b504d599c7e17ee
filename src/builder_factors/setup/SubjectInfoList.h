// The subject information window's row marks and the removal of an item.
//
// Minimal form until the subject information window is built: the calls
// work on the script alone (there is no window whose rows they update):
// `KillSubInfoTokenRec` removes the item's listings, criterion, entry and
// definition; `StoreOn` lists the item of a definition row in the
// experiment's "DataHeader"; `GroupOn` makes it a grouping criterion.
#pragma once

#include "builder_factors/setup/SubjectInfoEntries.h"

void KillSubInfoTokenRec(AttribWindow* attrWind, EntryRef* items, short which, SubInfoTokenRec* sinfo,
                         short killCriteria, short killEntry);
// The row's item, read from the item definitions.
void StoreOn(short row);
void GroupOn(short row);
