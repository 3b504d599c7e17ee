// The calls that the mouse device makes into the screen above the
// run-time: a mouse condition names a stimulus port and tests whether the
// mouse is inside it. The stimuli set them before start-up
// (`InstallStimuliHooks`).
#pragma once

#include "foundations/hooks/Hook.h"
#include "platform/base/Types.h"

struct MouseStimulusHooks {
  // The port number a condition's port text names.
  Hook<SInt16(char*)> ReadStimPortString{"ReadStimPortString"};
  // The rectangle of port `index` in experiment coordinates; false when the
  // port does not exist.
  Hook<bool(SInt16, Rect*)> StimPortRect{"StimPortRect"};
};

extern MouseStimulusHooks mouseStimulusHooks;
