// Redirection of edits into factor-table cells.
#pragma once

#include "script/read/EntryRefs.h"

// When `ref` is unlinked from the table template `owner`: drops `ref`'s
// sub-attribute from `owner`'s "CrossingValues".
void HierDismissSubref(EntryRef* owner, EntryRef* ref);
