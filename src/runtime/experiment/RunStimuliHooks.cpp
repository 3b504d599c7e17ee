// The run's calls into the stimuli, empty until the stimuli set them.
#include "runtime/experiment/RunStimuliHooks.h"

RunStimuliHooks runStimuliHooks;
