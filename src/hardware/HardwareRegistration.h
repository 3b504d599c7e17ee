// What the hardware modules set at start-up in the run-time below them.
#pragma once

// Binds the Button Boxes', Net Station's, the serial devices' and the eye
// tracker's registrations to their mains and sets the run-time's USB
// Button Box hooks. Once, before start-up.
void InstallHardwareHooks();
