// Factor and level naming and the list-factor set-up (the factor-list
// area's). Declared here for the factor windows, which commit their name
// field through it and set up new file list factors with it.
#pragma once

#include "platform/dialogs/Dialog.h"
#include "script/read/EntryRefs.h"

// Takes the new name from item `item` of `dialog` and renames the factor
// `ref` (and every reference to it): 1 when the factor got the new name.
short GeneralChangeFactorName(DialogPtr dialog, char* buffer, char* oldName, short item, EntryRef* ref);
// Makes an entry a list factor ("IsList" true).
void InitListFactor(EntryRef* ref);
