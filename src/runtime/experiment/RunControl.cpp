// The run control's counters (minimal form, see the header).
#include "runtime/experiment/RunControl.h"

SInt16 RunStartTrialNum = 0;
SInt16 RunNumTrials = 0;
SInt16 BlockStartTrialNum = 0;
SInt16 BlockNumTrials = 0;
