// No run is broken and none runs a single trial at start.
#include "foundations/environment/RunFlags.h"

short break_hit = 0;
short run_one_trial_flag = 0;
