// What the editor sets at start-up in the shell below it.
#pragma once

// Sets the shell's editor hooks. Once, before start-up.
void InstallEditorHooks();
