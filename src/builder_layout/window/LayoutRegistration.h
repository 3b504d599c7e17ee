// What the graphic layout sets at start-up in the subsystems below it.
#pragma once

// Sets the builder core's layout hooks, the procedures of the layout's
// object kinds in `objProcRecs`, and the shell's layout hooks. Once, before
// the first builder window opens.
void InstallLayoutHooks();
