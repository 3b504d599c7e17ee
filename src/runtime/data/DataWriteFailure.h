// The first data write of an opening of the experiment that failed: the
// error and the trial whose record it lost. The run ends with that error;
// the LOG's count of trials and the answer to a run asked for from another
// program come from here.
#pragma once

#include "platform/base/Types.h"

// Keeps the first failure since the last clear; `trial` is the number of
// the trial whose record was lost, 0 for the file's other lines.
void NoteDataWriteFailure(OSErr err, SInt16 trial);
void ClearDataWriteFailure();
// noErr while no write failed.
OSErr DataWriteFailureError();
// The trial whose record was lost, 0 for none.
SInt16 DataWriteFailureTrial();
