// The run control's counters and the Command-period break check.
#include "runtime/experiment/RunControl.h"

#include "foundations/environment/LogFile.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/Events.h"
#include "runtime/timer/Timer.h"

// Holds the trial positions that `RunTrials` sets for each batch, and polls the keyboard for a
// request to break off the run.
SInt16 RunStartTrialNum = 0;
SInt16 RunNumTrials = 0;
SInt16 BlockStartTrialNum = 0;
// Zero means no block is open: the next `RunTrials` then takes its start as the block's first
// trial, and later batches add up until `CloseTrials` clears it.
SInt16 BlockNumTrials = 0;

void CheckForBreak() {
  KeyMap keys;
  GetKeys(keys);
  // Reads the keys' present state, not queued events, so both must be down at the moment of the
  // call.
  if (!IsKeyDownInMap(keys, kCommandKeyCode) || !IsKeyDownInMap(keys, kPeriodKeyCode)) return;
  const UInt32 asked = GetMillisecs();
  const char* header = ConstantString(EM_GENERAL_MESSAGES, EMGMM, "");
  const char* text = ConstantString(EM_GENERAL_MESSAGES, EMGMBRM, "");
  const char* goOn = ConstantString(EM_IO_MESSAGES, EMIOMBBN, "");
  const char* stop = ConstantString(EM_IO_MESSAGES, EMIOMCBN, "");
  // The titles follow in the order Cancel, then OK.
  MsgPrint(header, -1, text, ALLOW_OK | ALLOW_CANCEL | CANCEL_DEFAULT | RENAME_OK | RENAME_CANCEL, LogFP, stop,
           goOn);
  // Reached only when the run goes on: asked at 5000 and answered at 9000, the clock continues
  // from 5000.
  SetMillisecs(asked);
}
