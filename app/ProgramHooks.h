// The upward calls of the whole program, set once before start-up: each
// subsystem above the shell registers its hooks in the ones below it.
// The test programs set them the same way before their first test.
#pragma once

void InstallProgramHooks();
