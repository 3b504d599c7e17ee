// Opening and closing the engine, the device buffer preset, and queuing
// on the engine's request manager.
#include "foundations/environment/LogFile.h"
#include "stimuli/sound/SoundStuff.h"

#include <cstdio>


// Opening readies one request manager and then raises the flag in SoundStuffAccess; closing lowers
// the flag and takes the manager out before ending it. Queuing and withdrawing hold the same lock
// while they test flag and manager, so neither meets a manager that is being deleted. The preset
// stands apart: it takes no lock and works only on OutputAuid and the device.
pAccessManager SoundStuffAccess = nullptr;
pRequestManager RequestManager = nullptr;
AudioDeviceID OutputAuid = 0xFFFFFFFFu;

namespace {
constexpr int32_t kServingStep = 10;
}  // namespace

SInt16 SoundPreset_AUDBufFrameSz(UInt32 size) {
  // Both limits are accepted; a size beyond them is refused before the device is asked, so
  // OutputAuid stays as it was.
  if (size < AUD_FRAME_16 || size > AUD_FRAME_512) return -1;
  UInt32 length = sizeof(OutputAuid);
  AudioDeviceID device = 0;
  if (AudioHardwareGetProperty(kAudioHardwarePropertyDefaultOutputDevice, &length, &device) != noErr) {
    if (LogFP) std::fprintf(LogFP, "_GetDefaultAudioDevice FAILED\r");
    return -1;
  }
  OutputAuid = device;
  const UInt32 frames = size;
  if (AudioDeviceSetProperty(OutputAuid, nullptr, 0, false, kAudioDevicePropertyBufferFrameSize, sizeof frames,
                             &frames) != noErr) {
    if (LogFP) std::fprintf(LogFP, "AudioDevice BufferFrameSize set to %ld FAILED\r", static_cast<long>(size));
    return -1;
  }
  return 0;
}

SInt16 SoundStuff_Open() {
  if (!SoundStuffAccess) {
    SoundStuffAccess = AccessManager_New();
    if (!SoundStuffAccess) return -1;
  }
  AccessManager_LockGet(SoundStuffAccess, nullptr);
  const bool haveManager = RequestManager != nullptr;
  AccessManager_Unlock(SoundStuffAccess);
  if (!haveManager) {
    pRequestManager manager = RM_New();
    if (!manager) return -1;
    if (RM_Run(manager) != 0) {
      RM_Delete(manager);
      return -1;
    }
    RM_SetServingStep(manager, kServingStep);
    AccessManager_LockGet(SoundStuffAccess, nullptr);
    // Published only once it runs and has its step; a failure above leaves the pointer null, so a
    // later open can try again.
    RequestManager = manager;
    AccessManager_Unlock(SoundStuffAccess);
  }
  AccessManager_LockGet(SoundStuffAccess, nullptr);
  AccessManager_SetUnlock(SoundStuffAccess, true);
  return 0;
}

SInt16 SoundStuff_Close() {
  if (!SoundStuffAccess) return 0;
  AccessManager_LockGet(SoundStuffAccess, nullptr);
  pRequestManager manager = RequestManager;
  RequestManager = nullptr;
  AccessManager_SetUnlock(SoundStuffAccess, false);
  if (manager) {
    // The pointer is already cleared, so no new request reaches this manager, and Queue and
    // Withdraw need not wait while it stops.
    RM_Stop(manager);
    RM_Delete(manager);
  }
  return 0;
}

bool SoundStuff_Queue(pRequest req) {
  if (!SoundStuffAccess) return false;
  Boolean open = false;
  if (AccessManager_LockGet(SoundStuffAccess, &open) != 0) return false;
  bool queued = false;
  if (open && RequestManager) queued = RM_AddRequest(RequestManager, req, nullptr) == 0;
  AccessManager_Unlock(SoundStuffAccess);
  return queued;
}

bool SoundStuff_Withdraw(pRequest req, tRequestID id) {
  if (!SoundStuffAccess) return false;
  Boolean open = false;
  if (AccessManager_LockGet(SoundStuffAccess, &open) != 0) return false;
  bool taken = false;
  // The first call, with 0, only looks; the entry is taken with 1 once the pointer proves to be
  // `req`.
  if (open && RequestManager && RM_GetRequest(RequestManager, id, 0) == req)
    taken = RM_GetRequest(RequestManager, id, 1) == req;
  AccessManager_Unlock(SoundStuffAccess);
  return taken;
}
