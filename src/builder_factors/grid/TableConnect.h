// Connecting a factor to a table template: the connect dialog (750) whose
// pop-up (menu 417 and the sets appended to it) says whether the factor
// joins a table set, a new table set, a set of the template's factor list
// or the factor list as a set of its own.
#pragma once

#include "platform/menus/Menu.h"
#include "script/read/EntryRefs.h"

constexpr short kConnectDialogID = 750;
constexpr short kConnectMenuID = 417;

// Items of dialog 750.
enum : short {
  tc_OK = 1,
  tc_Cancel = 2,
  tc_PopUp = 4,
  tc_Default = 5,
};

// Items of menu 417 before the sets.
enum : short {
  tc_NewTableSet = 1,
  tc_FactorList = 2,
};

// The connect dialog for the factor `connect` and the template `ref`: 1
// done, 0 refused (the factor is listed there already), -2 cancelled.
short ConnectFactorToTable(EntryRef* ref, EntryRef* connect);
// Appends a separator and one item per set of `table` (its name, after
// `keyword` and a blank unless the name holds the keyword); the number of
// sets.
short AddTableToMenu(EntryRef* table, MenuHandle menu, char* keyword);
