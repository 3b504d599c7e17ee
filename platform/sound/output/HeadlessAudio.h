// What the headless audio back end played, and its pacing, for tests and
// the timing program.
//
// The headless device runs on a grid of periods from the moment it was put
// in place: period k is pulled at the grid time of k and sounds one period
// later (the device plays one buffer while the next is filled). A unit
// started at time t is first pulled at the first grid time after t. Under
// the virtual clock the render thread pulls a period only once the clock
// has reached its time; `AdvanceAndRender` moves the clock one grid step at
// a time and waits for each pull, so every pull sees the clock at its own
// grid time.
#pragma once

#include <vector>

#include "platform/sound/output/AudioTypes.h"

namespace audio_test {

struct PlayedPeriod {
  UInt64 pullMicros;  // grid time of the pull
  UInt64 pulledAt;    // the clock when the render thread began it (late under load)
  UInt64 playMicros;  // when its first frame sounds
  UInt32 frames;
  std::vector<float> samples;  // interleaved stereo
};

// Puts a fresh headless back end in place at `rate`, its grid starting now
// and nothing recorded. With `realTimePriority` its render thread asks for
// first-in-first-out scheduling (as a run's threads do), keeping its
// priority with one line on standard error where that is refused.
void UseHeadlessAudio(Float64 rate = 44100, bool realTimePriority = false);

// Waits until the render thread has pulled every period whose time has
// come (at once while no unit runs).
void WaitRendered();
// Under the virtual clock: advances it by `micros`, stopping at each grid
// time to let that period be pulled.
void AdvanceAndRender(UInt64 micros);

// The grid time of the next pull (the first after now while no unit runs).
UInt64 NextPullMicros();

// What was played, oldest first (at most about three minutes are kept).
std::vector<PlayedPeriod> Played();
// The samples of every recorded period, interleaved stereo.
std::vector<float> PlayedSamples();
void ClearPlayed();

// Periods the render thread pulled late by more than two periods (real
// clock only) and skipped.
UInt64 Underruns();

}  // namespace audio_test
