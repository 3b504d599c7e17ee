// The engine-wide state: whether the engine is open, its request manager
// (which reads disk blocks on its own thread) and the default output
// device.
//
// SoundStuffAccess's flag says the engine is open; requests are queued on
// and withdrawn from RequestManager only while holding SoundStuffAccess
// with the flag set.
#pragma once

#include "stimuli/sound/SoundData.h"

extern pAccessManager SoundStuffAccess;  // made by the first open, kept for the process
extern pRequestManager RequestManager;   // present between open and close
extern AudioDeviceID OutputAuid;         // all bits set until the preset finds the device

// Queues `req` on the engine's manager when the engine is open; otherwise
// the request stays to do. Answers whether it was queued.
bool SoundStuff_Queue(pRequest req);
// Withdraws `req` (queued under `id`) when the engine is open; answers
// whether it was taken out of the manager's list. A request queued on a
// manager since closed is not in the present one's list, and another
// request with the same id is left alone. The caller owns `req`, so the
// serving thread cannot take it meanwhile.
bool SoundStuff_Withdraw(pRequest req, tRequestID id);
