// The experiment window's parts that the other structure windows share:
// committing a typed experiment name.
#pragma once

#include "platform/dialogs/Dialog.h"
#include "script/read/EntryRefs.h"

// Commits the experiment name typed in item `which` of `dial`: the current
// experiment is renamed and the window retitled from the name it then
// has. The last two arguments are not used.
void ChangeExperimentName(DialogPtr dial, short which, EntryRef* experiment, EntryRef* group);
