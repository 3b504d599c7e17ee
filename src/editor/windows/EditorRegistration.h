// What the editor sets at start-up in the subsystems below it.
#pragma once

// Sets the shell's editor hooks, the toolkit's editor undo and the script
// engine's note of new slots. Once, before start-up.
void InstallEditorHooks();
