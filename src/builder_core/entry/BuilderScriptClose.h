// The builder's hook when the shell lets go of the script.
//
// The shell calls it whenever a script closes, once the windows that show
// the script have closed. It does nothing: those windows were what the
// builder held of the script.
#pragma once

void DoBuilderScriptClose();
