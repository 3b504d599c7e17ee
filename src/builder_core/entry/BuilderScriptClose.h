// The builder's hook when the shell lets go of the script.
//
// Minimal form until the builder core's own work: the builder keeps
// nothing of the script yet, so there is nothing to let go of.
#pragma once

void DoBuilderScriptClose();
