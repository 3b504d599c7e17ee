// The record of an open output unit, shared by the unit calls and the
// device that renders the running units. Internal to the sound service.
#pragma once

#include <atomic>

#include "platform/sound/output/AudioUnit.h"

struct ComponentInstanceRecord {
  // Read on the render thread; written under the device's render lock.
  AURenderCallbackStruct callback{};
  std::atomic<Float32> volume{1.0f};
  std::atomic<bool> running{false};
  bool initialized = false;  // main side only
};

namespace audio_device {
// The device's format for units: native floats, two channels, its rate.
AudioStreamBasicDescription UnitFormat();
// Adds the unit to the running units, or takes it out; out waits for a
// period being rendered.
OSStatus StartUnit(ComponentInstanceRecord* unit);
void StopUnit(ComponentInstanceRecord* unit);
// Sets the callback between periods.
void SetCallback(ComponentInstanceRecord* unit, const AURenderCallbackStruct& callback);
// Opens the back end's stream when it is not open yet.
OSStatus EnsureOpen();
}  // namespace audio_device
