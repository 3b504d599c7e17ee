// What the hardware modules set at start-up in the run-time below them.
#pragma once

// Binds the Button Boxes', Net Station's, the serial devices' and the eye
// tracker's registrations to their mains. Once, before start-up.
void InstallHardwareHooks();
