// What the editor sets at start-up in the shell and the toolkit below it.
#pragma once

// Sets the shell's editor hooks and the toolkit's editor undo. Once,
// before start-up.
void InstallEditorHooks();
