// What the builder core sets at start-up in the subsystems below it.
#pragma once

// Sets the attribute dialogs', the shell's and the toolkit's builder-core
// hooks. Once, before the first builder window opens.
void InstallBuilderCoreHooks();
