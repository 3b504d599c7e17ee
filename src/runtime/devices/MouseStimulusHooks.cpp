// The mouse device's calls into the screen, empty until the stimuli set
// them.
#include "runtime/devices/MouseStimulusHooks.h"

MouseStimulusHooks mouseStimulusHooks;
