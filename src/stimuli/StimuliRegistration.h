// What the stimuli set at start-up in the run-time below them.
#pragma once

// Binds the "Movie" registration to `Movie_Main` and sets the run-time's
// screen hooks (the run's end, the mouse device's ports). Once, before
// start-up.
void InstallStimuliHooks();
