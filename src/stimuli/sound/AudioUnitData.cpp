// The unit part of a sound: the default output unit, its render callback,
// and the status machine of starting and deferred stopping.
//
// A stop never waits for the unit: it marks the unit stopping and leaves
// the stop call to a detached thread. Each deferred stop carries the stop
// number it was made under; a start or a close that cancels it moves the
// number on, so a cancelled stop thread finds its number stale and leaves
// the unit alone. The close waits until no stop thread can still touch the
// record before it deletes the lock.
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "stimuli/sound/EngineReport.h"
#include "stimuli/sound/SoundDataInternal.h"

namespace {

// Opens the default output unit, ties a render callback to it, sets its volume, and starts, stops
// and closes it. Setup must come first, since the format, callback and start calls all go through
// the OutputUnit it opens. Once Init has made the lock, Status, StopGeneration and StopThreads are
// used under it by callers and stop threads alike. Stop passes a StopOrder to a new thread,
// UnitStart can overtake that thread, and Close waits for the thread count to reach zero.
struct StopOrder {
  tAudioUnitData* unit;
  UInt32 generation;
};

// Broadcasts to a close waiting for stop threads, keeping the flag.
void UnlockAndWake(tAudioUnitData* unit) {
  AccessManager_SetUnlock(unit->AUDAccessMng, unit->AUDAccessMng->Accessible);
}

// Owns the order and frees it after copying it. Stop holds the lock while it creates this thread,
// so the lock call here returns only after Stop has updated the number, the count and the status.
void* _AudioOutputUnitStopThread(void* arg) {
  StopOrder order = *static_cast<StopOrder*>(arg);
  delete static_cast<StopOrder*>(arg);
  tAudioUnitData* unit = order.unit;
  OSStatus err = noErr;
  AccessManager_LockGet(unit->AUDAccessMng, nullptr);
  // The status alone is not enough. From number 4, a stop makes 5, a start 6 and a second stop 7:
  // the first thread then sees a stopping unit but holds 5, and only the thread holding 7 may stop
  // it.
  if (unit->StopGeneration == order.generation && unit->Status == _AUD_STOPPING) {
    err = AudioOutputUnitStop(unit->OutputUnit);
    if (err == noErr) unit->Status = _AUD_STOPPED;
    else SD_REPORT(err);
  }
  // Counted down as the last change to the record, since a waiting Close deletes the lock once the
  // count is zero.
  --unit->StopThreads;
  UnlockAndWake(unit);
  return reinterpret_cast<void*>(static_cast<intptr_t>(err));
}

}  // namespace

// Meant for a fresh record: the memset would lose an existing lock or open unit. A result of -1
// means that no lock could be made.
SInt16 AudioUnitData_Init(tAudioUnitData* unit) {
  std::memset(unit, 0, sizeof(*unit));
  unit->AUDAccessMng = AccessManager_New();
  unit->Status = _AUD_STOPPED;
  return unit->AUDAccessMng ? 0 : -1;
}

OSStatus AudioUnitData_Setup(tAudioUnitData* unit) {
  ComponentDescription description{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput,
                                   kAudioUnitManufacturer_Apple, 0, 0};
  Component component = FindNextComponent(nullptr, &description);
  if (!component) return -1;
  const OSErr err = OpenAComponent(component, &unit->OutputUnit);
  if (err != noErr) return SD_REPORT16(err);
  return noErr;
}

// Copies the format on the unit's output side to its input side, so the render callback has to
// deliver exactly what the unit puts out. The size is checked first because the property is read
// straight into OutputASBD.
OSStatus AudioUnitData_MatchFormats(tAudioUnitData* unit) {
  UInt32 size = 0;
  Boolean writable = false;
  OSStatus err = AudioUnitGetPropertyInfo(unit->OutputUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output,
                                          0, &size, &writable);
  if (err != noErr) return SD_REPORT(err);
  if (size != sizeof(unit->OutputASBD)) return SD_REPORT(kAudioUnitErr_InvalidPropertyValue);
  err = AudioUnitGetProperty(unit->OutputUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0,
                             &unit->OutputASBD, &size);
  if (err != noErr) return SD_REPORT(err);
  err = AudioUnitSetProperty(unit->OutputUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0,
                             &unit->OutputASBD, size);
  if (err != noErr) return SD_REPORT(err);
  return noErr;
}

OSStatus AudioUnitData_UnitInitialize(tAudioUnitData* unit) {
  const OSStatus err = AudioUnitInitialize(unit->OutputUnit);
  if (err != noErr) return SD_REPORT(err);
  return noErr;
}

// The unit hands pSD back to the callback on every render, so the record must outlive the
// callback. A null proc clears the context pointer as well.
OSStatus AudioUnitData_SetCallbacks(tAudioUnitData* unit, pSoundData pSD, AURenderCallback proc) {
  unit->RenderCallback.inputProc = proc;
  unit->RenderCallback.inputProcRefCon = proc ? pSD : nullptr;
  const OSStatus err = AudioUnitSetProperty(unit->OutputUnit, kAudioUnitProperty_SetRenderCallback,
                                            kAudioUnitScope_Input, 0, &unit->RenderCallback,
                                            sizeof(unit->RenderCallback));
  if (err != noErr) return SD_REPORT(err);
  return noErr;
}

OSStatus AudioUnitData_UnitStart(tAudioUnitData* unit) {
  if (AccessManager_LockGet(unit->AUDAccessMng, nullptr) != 0) return -1;
  OSStatus err = noErr;
  if (unit->Status == _AUD_STOPPING) {
    // The unit has not stopped yet: cancel the stop and keep it running.
    ++unit->StopGeneration;
    unit->Status = _AUD_PLAYING;
  }
  // A cancelled stop has just become playing and skips this call, as does a unit that was already
  // playing. If the start fails, Status stays as it was and a later call tries again.
  if (unit->Status != _AUD_PLAYING) {
    err = AudioOutputUnitStart(unit->OutputUnit);
    if (err == noErr) unit->Status = _AUD_PLAYING;
    else SD_REPORT(err);
  }
  AccessManager_Unlock(unit->AUDAccessMng);
  return err;
}

SInt16 AudioUnitData_Stop(tAudioUnitData* unit) {
  if (AccessManager_LockGet(unit->AUDAccessMng, nullptr) != 0) return -1;
  SInt16 result = 0;
  // A unit already stopping or stopped counts as success, so repeated stops create no further
  // threads.
  if (unit->Status == _AUD_PLAYING) {
    // Carries the number that StopGeneration will have once the thread exists. The field itself
    // moves only on success, so a failed creation leaves the unit playing and the number
    // unchanged.
    auto* order = new (std::nothrow) StopOrder{unit, unit->StopGeneration + 1};
    pthread_attr_t attr;
    bool made = false;
    if (order && pthread_attr_init(&attr) == 0) {
      pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
      made = pthread_create(&unit->StopThreadId, &attr, _AudioOutputUnitStopThread, order) == 0;
      pthread_attr_destroy(&attr);
    }
    if (made) {
      ++unit->StopGeneration;
      ++unit->StopThreads;
      unit->Status = _AUD_STOPPING;
    } else {
      // No thread took the order, so it still belongs to this call; deleting null is harmless when
      // the allocation failed.
      delete order;
      result = -1;
    }
  }
  AccessManager_Unlock(unit->AUDAccessMng);
  return result;
}

OSStatus AudioUnitData_SetInfo(tAudioUnitData* unit, const void* value, UInt32 size, eAudioUnitInfo what) {
  if (what != _AUD_INFO_VOLUME || size != sizeof(Float32) || !value) return -1;
  Float32 volume;
  std::memcpy(&volume, value, sizeof volume);
  const OSStatus err = AudioUnitSetParameter(unit->OutputUnit, kHALOutputParam_Volume, kAudioUnitScope_Output, 0,
                                             volume, 0);
  if (err != noErr) return SD_REPORT(err);
  return noErr;
}

OSStatus AudioUnitData_GetInfo(tAudioUnitData* unit, void* value, UInt32 size, eAudioUnitInfo what) {
  if (what != _AUD_INFO_RUNNING || size < sizeof(UInt32) || !value) return -1;
  // Limits the write to four bytes even when the caller's buffer is larger.
  UInt32 length = sizeof(UInt32);
  const OSStatus err = AudioUnitGetProperty(unit->OutputUnit, kAudioOutputUnitProperty_IsRunning,
                                            kAudioUnitScope_Global, 0, value, &length);
  if (err != noErr) return SD_REPORT(err);
  return noErr;
}

SInt16 AudioUnitData_SetOptions(tAudioUnitData* unit, const tSoundOptionsData* options, eSoundOption opt) {
  if (opt != _SOD_OPT_VOLUME) return -1;
  if (options->Volume < 0 || options->Volume > 255) return -1;
  // Maps 0 to 255 onto 0.0 to 1.0, so 51 becomes 0.2.
  const Float32 volume = static_cast<Float32>(options->Volume) / 255.0f;
  return AudioUnitData_SetInfo(unit, &volume, sizeof volume, _AUD_INFO_VOLUME) == noErr ? 0 : -1;
}

void AudioUnitData_Close(tAudioUnitData* unit) {
  if (!unit->AUDAccessMng) return;
  AccessManager_LockGet(unit->AUDAccessMng, nullptr);
  if (unit->Status == _AUD_STOPPING) {
    // Makes the pending stop stale, then stops the unit here, because the unit is closed below
    // without waiting for that thread to do it.
    ++unit->StopGeneration;
    const OSStatus err = AudioOutputUnitStop(unit->OutputUnit);
    if (err != noErr) SD_REPORT(err);
    unit->Status = _AUD_STOPPED;
  }
  if (unit->OutputUnit) {
    OSStatus err = AudioUnitUninitialize(unit->OutputUnit);
    if (err != noErr) SD_REPORT(err);
    const OSErr closed = CloseComponent(unit->OutputUnit);
    if (closed != noErr) SD_REPORT16(closed);
    unit->OutputUnit = nullptr;
  }
  unit->Status = _AUD_STOPPED;
  // Waiting releases the mutex, so the remaining stop threads can enter, find their orders stale
  // and count themselves out. They leave OutputUnit alone, which is already null by now.
  pAccessManager lock = unit->AUDAccessMng;
  while (unit->StopThreads > 0) pthread_cond_wait(&lock->Accessible_Cond, &lock->Accessible_Mutex);
  AccessManager_Unlock(lock);
  AccessManager_Delete(lock);
  unit->AUDAccessMng = nullptr;
}
