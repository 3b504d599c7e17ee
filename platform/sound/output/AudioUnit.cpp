// The one audio component (the default output unit) and the calls on its
// instances.
#include "platform/sound/output/AudioUnit.h"

#include <cstring>
#include <new>

#include "platform/sound/output/AudioDevice.h"
#include "platform/sound/output/AudioUnitRecord.h"

// Offers a single audio component and turns the calls on its instances into work on the shared
// output device. A caller finds the component, opens an instance, gives it a render callback,
// initializes it and then starts it; starting is refused until initializing has succeeded.
// Starting, stopping and changing the callback go through audio_device, which coordinates them
// with the render thread, while the volume is stored straight into the instance's atomic.
// Arguments are checked before anything in the unit changes, and problems come back as result
// codes.
struct ComponentRecord {
  ComponentDescription description;
};

namespace {

// Its address is the component handle: FindNextComponent gives it out and OpenAComponent accepts
// no other.
ComponentRecord g_defaultOutput{{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput,
                                 kAudioUnitManufacturer_Apple, 0, 0}};

// A zero type, subtype or manufacturer in `want` matches anything. Flags are compared only in the
// bits of want's mask, so a zero mask ignores them; the mask in `have` plays no part.
bool Matches(const ComponentDescription& have, const ComponentDescription& want) {
  const UInt32 mask = want.componentFlagsMask;
  return (!want.componentType || want.componentType == have.componentType) &&
         (!want.componentSubType || want.componentSubType == have.componentSubType) &&
         (!want.componentManufacturer || want.componentManufacturer == have.componentManufacturer) &&
         (have.componentFlags & mask) == (want.componentFlags & mask);
}

// mReserved is left out, so a caller that did not clear it is not refused. Rates must be exactly
// equal: 44100 does not match 48000.
bool SameFormat(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b) {
  return a.mSampleRate == b.mSampleRate && a.mFormatID == b.mFormatID && a.mFormatFlags == b.mFormatFlags &&
         a.mBytesPerPacket == b.mBytesPerPacket && a.mFramesPerPacket == b.mFramesPerPacket &&
         a.mBytesPerFrame == b.mBytesPerFrame && a.mChannelsPerFrame == b.mChannelsPerFrame &&
         a.mBitsPerChannel == b.mBitsPerChannel;
}

}  // namespace

Component FindNextComponent(Component previous, ComponentDescription* looking) {
  // With one component, any non-null `previous` is already the last, so a caller's search loop
  // ends after one match.
  if (!looking || previous) return nullptr;
  return Matches(g_defaultOutput.description, *looking) ? &g_defaultOutput : nullptr;
}

OSErr OpenAComponent(Component component, ComponentInstance* instance) {
  if (!instance) return paramErr;
  *instance = nullptr;
  // The result was cleared first, so a wrong component or failed allocation leaves null in it, not
  // a stale handle.
  if (component != &g_defaultOutput) return paramErr;
  *instance = new (std::nothrow) ComponentInstanceRecord;
  return *instance ? noErr : memFullErr;
}

OSErr CloseComponent(ComponentInstance instance) {
  if (!instance) return paramErr;
  // Must come before the delete: it waits for a period being rendered, which may still be reading
  // this record.
  audio_device::StopUnit(instance);
  delete instance;
  return noErr;
}

// The scope is ignored here, unlike in the get and set calls for the stream format and callback.
// Either output pointer may be null.
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable) {
  if (!unit) return paramErr;
  if (element != 0) return kAudioUnitErr_InvalidElement;
  UInt32 size;
  Boolean writable;
  switch (property) {
    case kAudioUnitProperty_StreamFormat:
      size = sizeof(AudioStreamBasicDescription);
      writable = 1;
      break;
    // Can be set but not read back: AudioUnitGetProperty answers kAudioUnitErr_InvalidProperty for
    // it.
    case kAudioUnitProperty_SetRenderCallback:
      size = sizeof(AURenderCallbackStruct);
      writable = 1;
      break;
    case kAudioOutputUnitProperty_IsRunning:
      size = sizeof(UInt32);
      writable = 0;
      break;
    default:
      return kAudioUnitErr_InvalidProperty;
  }
  if (outDataSize) *outDataSize = size;
  if (outWritable) *outWritable = writable;
  return noErr;
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioDataSize) {
  if (!unit || !outData || !ioDataSize) return paramErr;
  if (element != 0) return kAudioUnitErr_InvalidElement;
  switch (property) {
    case kAudioUnitProperty_StreamFormat: {
      if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
      // A larger buffer is accepted and the size is cut to what was written: 64 goes in, 40 comes
      // back. Setting, by contrast, demands the exact size.
      if (*ioDataSize < sizeof(AudioStreamBasicDescription)) return kAudioUnitErr_InvalidPropertyValue;
      const AudioStreamBasicDescription f = audio_device::UnitFormat();
      std::memcpy(outData, &f, sizeof f);
      *ioDataSize = sizeof f;
      return noErr;
    }
    case kAudioOutputUnitProperty_IsRunning: {
      if (*ioDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
      // A snapshot of the flag; the unit may be started or stopped right after it is read.
      const UInt32 running = unit->running.load() ? 1 : 0;
      std::memcpy(outData, &running, sizeof running);
      *ioDataSize = sizeof running;
      return noErr;
    }
    default:
      return kAudioUnitErr_InvalidProperty;
  }
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void* inData, UInt32 inDataSize) {
  if (!unit) return paramErr;
  if (element != 0) return kAudioUnitErr_InvalidElement;
  switch (property) {
    case kAudioUnitProperty_StreamFormat: {
      if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Output) return kAudioUnitErr_InvalidScope;
      if (!inData || inDataSize != sizeof(AudioStreamBasicDescription)) return kAudioUnitErr_InvalidPropertyValue;
      AudioStreamBasicDescription f;
      std::memcpy(&f, inData, sizeof f);
      // The unit does not convert: its user's converter gives the device's format.
      return SameFormat(f, audio_device::UnitFormat()) ? OSStatus{noErr} : OSStatus{kAudioUnitErr_FormatNotSupported};
    }
    case kAudioUnitProperty_SetRenderCallback: {
      if (scope != kAudioUnitScope_Input && scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
      AURenderCallbackStruct callback{};
      // Null data leaves the zeroed callback, which removes the current one; inDataSize is not
      // looked at then.
      if (inData) {
        if (inDataSize != sizeof callback) return kAudioUnitErr_InvalidPropertyValue;
        std::memcpy(&callback, inData, sizeof callback);
      }
      // Goes through the device so that both fields change between periods; otherwise the render
      // thread could pair the new function with the old reference pointer.
      audio_device::SetCallback(unit, callback);
      return noErr;
    }
    default:
      return kAudioUnitErr_InvalidProperty;
  }
}

// The last argument, a frame offset, is ignored: the volume is stored at once and not scheduled
// within a period.
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, Float32 value, UInt32) {
  if (!unit) return paramErr;
  if (parameter != kHALOutputParam_Volume) return kAudioUnitErr_InvalidParameter;
  if (scope != kAudioUnitScope_Output && scope != kAudioUnitScope_Global) return kAudioUnitErr_InvalidScope;
  if (element != 0) return kAudioUnitErr_InvalidElement;
  // Written as a negation because every comparison with a NaN is false; `value < 0` would let one
  // through to the mix.
  if (!(value >= 0)) value = 0;  // a NaN too
  if (value > 1) value = 1;
  unit->volume.store(value);
  return noErr;
}

OSStatus AudioUnitInitialize(AudioUnit unit) {
  if (!unit) return paramErr;
  const OSStatus err = audio_device::EnsureOpen();
  // Whatever the device's error, the caller gets this one code, and `initialized` keeps its
  // earlier value.
  if (err != noErr) return kAudioUnitErr_FailedInitialization;
  unit->initialized = true;
  return noErr;
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
  if (!unit) return paramErr;
  // Stopping first means the unit is out of the running ones before it counts as uninitialized.
  // The callback and volume stay in the record for a later initialize and start.
  audio_device::StopUnit(unit);
  unit->initialized = false;
  return noErr;
}

OSStatus AudioOutputUnitStart(AudioUnit unit) {
  if (!unit) return paramErr;
  if (!unit->initialized) return kAudioUnitErr_Uninitialized;
  // The device's own status is passed on unchanged, so it need not be one of the kAudioUnitErr
  // codes.
  return audio_device::StartUnit(unit);
}

// `initialized` stays set, so the unit can be started again without another AudioUnitInitialize.
OSStatus AudioOutputUnitStop(AudioUnit unit) {
  if (!unit) return paramErr;
  audio_device::StopUnit(unit);
  return noErr;
}
