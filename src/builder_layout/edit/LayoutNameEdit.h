// Editing an object's name in place in the graphic layout: a text field
// (dialog item 8) laid exactly over the name, growing and shrinking with
// the text; Return, Enter or a click elsewhere renames the object through
// its kind as one undoable step.
#pragma once

#include "platform/base/Types.h"

// 0 no editing, -1 pending (a click on a name), 1 editing.
extern short in_name_edit;
// Tick count of the pending click.
extern UInt32 in_name_click_time;

// Starts editing the name of the one selected object.
void StartNameEditting();
// Ends a name edit, renaming with `save`; a pending one is only cancelled.
void EndNameEditting(short save);
// Fits the field to its text after a key or an edit.
void CheckNameEditSize();
