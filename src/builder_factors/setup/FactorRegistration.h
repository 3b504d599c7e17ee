// What the factor builder sets at start-up in the subsystems below it.
#pragma once

// Sets the procedures of the factor, level and table-template kinds in
// `objProcRecs`, the builder core's factor hooks and the shell's subject
// information hook. Once, before the first builder window opens.
void InstallFactorHooks();
