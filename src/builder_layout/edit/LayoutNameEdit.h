// Editing an item's name in place in the graphic layout.
//
// Minimal form until the name editing work: no name is ever in edit, so
// ending one does nothing.
#pragma once

// Ends a name edit, saving the typed name with `save`.
void EndLayoutNameEdit(short save);
