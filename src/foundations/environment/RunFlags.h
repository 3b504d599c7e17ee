// The shell's requests to a run, read by the run-time.
#pragma once

extern short break_hit;           // a run was broken; the run window clears it before each run
extern short run_one_trial_flag;  // the shell runs one trial
