// Editing an item's name in place in the graphic layout.
//
// Minimal form until the name editing work: starting marks the selected
// item as in edit (no field is shown), ending clears the mark; a pending
// edit is only cancelled.
#pragma once

#include "platform/base/Types.h"

// Ends a name edit, saving the typed name with `save`.
void EndLayoutNameEdit(short save);

// 0 no editing, -1 pending (a click on a name), 1 editing.
extern short in_name_edit;
// Tick count of the pending click.
extern UInt32 in_name_click_time;

// Starts editing the selected item's name.
void StartLayoutNameEdit();
