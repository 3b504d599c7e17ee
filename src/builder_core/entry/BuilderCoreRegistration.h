// What the builder core sets at start-up in the subsystems below it.
#pragma once

// Sets the attribute dialogs' and the shell's builder-core hooks. Once,
// before the first builder window opens.
void InstallBuilderCoreHooks();
