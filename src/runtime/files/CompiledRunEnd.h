// The end of a compiled file's run: the experiment closed and everything
// its reading connected or made released.
//
// Least form until the life cycle's `ZYM_End_Experiment` releases the
// trials builder only when the opening loaded one: today it always does,
// and a compiled file's run, which loaded none, would then report a
// failed assertion. Once it no longer does, `EndCompiledRun` is
// `ZYM_End_Experiment` and this file goes.
#pragma once

#include "platform/base/Types.h"

// `CloseExperiment` in a shelter, then `ReleaseCompiledRun`; its result.
SInt16 EndCompiledRun();
// The experiment's resource files and trial zone closed, output devices
// freed and disconnected, input devices, timer and data filters
// disconnected, the compiled experiment freed; for a read that failed as
// well as after a run.
void ReleaseCompiledRun();
