// The event and trial-control actions (minimal form, see the header).
#include "runtime/trials/EventActions.h"

// Each keeps a distinct body: the table and the scheduler tell the
// functions apart by address, which identical bodies folded by the linker
// would lose.
namespace {
volatile SInt16 lastMinimalAction = -1;
}  // namespace

void RunEvent(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 0; }
void EndEvent(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 1; }
void AbortEvent(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 2; }
void ScheduleEvent(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 3; }
void UnscheduleEvent(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 4; }
void ChanceEvent(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 5; }
void ShowStim(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 6; }
void ClearStim(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 7; }
void KillAction(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 10; }
void QuitTrial(SInt16, Ptr*, SInt16, SInt16) { lastMinimalAction = 11; }
