// The Component Manager's audio components and the output audio unit: the
// default output unit renders through a callback of its user and plays on
// the default output device (AudioDevice.h).
//
// The unit's stream format on both sides is the device's: 32-bit native
// floats, two channels interleaved, at the device's rate. Its render
// callback runs on the device's render thread. Stopping a unit, removing
// its callback and closing it wait for a period being rendered, so after
// they return the callback is not running and is not called again; they
// must not be called from the render thread.
#pragma once

#include "platform/sound/output/AudioTypes.h"

struct ComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

using Component = struct ComponentRecord*;
using ComponentInstance = struct ComponentInstanceRecord*;
using AudioUnit = ComponentInstance;
using AudioComponentInstance = ComponentInstance;

enum : OSType {
  kAudioUnitType_Output = 'auou',
  kAudioUnitSubType_DefaultOutput = 'def ',
  kAudioUnitManufacturer_Apple = 'appl',
};

using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitParameterID = UInt32;
using AudioUnitRenderActionFlags = UInt32;

enum : AudioUnitScope {
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
};

enum : AudioUnitPropertyID {
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioOutputUnitProperty_IsRunning = 2001,
};

enum : AudioUnitParameterID {
  kHALOutputParam_Volume = 14,
};

using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber,
                                      UInt32 inNumberFrames, AudioBufferList* ioData);

struct AURenderCallbackStruct {
  AURenderCallback inputProc;
  void* inputProcRefCon;
};

// The next component after `previous` (null: the first) that matches the
// description in the bits of `componentFlagsMask`; null when none.
Component FindNextComponent(Component previous, ComponentDescription* looking);
OSErr OpenAComponent(Component component, ComponentInstance* instance);
OSErr CloseComponent(ComponentInstance instance);

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable);
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioDataSize);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void* inData, UInt32 inDataSize);
// The output volume, 0 to 1 (values outside are clamped).
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, Float32 value, UInt32 bufferOffsetInFrames);
OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioOutputUnitStart(AudioUnit unit);
OSStatus AudioOutputUnitStop(AudioUnit unit);
