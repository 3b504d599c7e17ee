// The first failed data write (see the header).
#include "runtime/data/DataWriteFailure.h"

namespace {

OSErr failure = noErr;
SInt16 lostTrial = 0;

}  // namespace

void NoteDataWriteFailure(OSErr err, SInt16 trial) {
  if (failure != noErr) return;
  failure = err != noErr ? err : OSErr{ioErr};
  lostTrial = trial;
}

void ClearDataWriteFailure() {
  failure = noErr;
  lostTrial = 0;
}

OSErr DataWriteFailureError() { return failure; }

SInt16 DataWriteFailureTrial() { return lostTrial; }
