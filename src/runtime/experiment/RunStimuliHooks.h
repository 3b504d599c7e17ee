// The calls that a run's start and end make into the stimuli above the
// run-time: the text type's running position starts at the top again, and
// the experiment window learns that the trials are closed. The stimuli
// set them before start-up (`InstallStimuliHooks`).
#pragma once

#include "foundations/hooks/Hook.h"

struct RunStimuliHooks {
  Hook<void()> ResetTextPos{"ResetTextPos"};
  // Sets the experiment window's `g_bVBLTaskFailed`.
  Hook<void()> TrialsClosed{"TrialsClosed"};
};

extern RunStimuliHooks runStimuliHooks;
