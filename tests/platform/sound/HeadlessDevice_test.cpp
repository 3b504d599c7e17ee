// The output unit on the headless device: the grid of pulls, when frames
// sound, the render callback's thread, and the guarantees of stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <thread>

#include "platform/sound/output/AudioBackend.h"
#include "platform/sound/output/AudioDevice.h"
#include "platform/sound/output/AudioUnit.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "platform/time/Clock.h"

namespace {

// A constant-level render callback is installed on the output unit, and the tests check when it is
// called, on which thread, and what the headless device then plays. The fixture chooses the
// virtual clock, makes the device and asks for a buffer size before it opens and initializes the
// unit and sets the callback. Its tests move time forward with AdvanceAndRender and then read the
// recorded periods. The real-time tests let the render thread run by itself. Counter is shared
// between the test and the render thread, so what the callback updates is atomic.
struct Counter {
  std::atomic<int> calls{0};
  // Starts true and is only ever cleared, so a single call from another thread is remembered. It
  // says nothing until there has been a call, which is why the test checks the count first.
  std::atomic<bool> onRenderThread{true};
  std::atomic<UInt64> lastHostTime{0};
  float level = 0.25f;
  static OSStatus Render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* stamp, UInt32,
                         UInt32 frames, AudioBufferList* data) {
    auto* c = static_cast<Counter*>(refCon);
    ++c->calls;
    if (!AudioDeviceOnRenderThread()) c->onRenderThread = false;
    c->lastHostTime = stamp->mHostTime;
    auto* out = static_cast<float*>(data->mBuffers[0].mData);
    // One interleaved stereo buffer: 128 frames are 256 floats.
    for (UInt32 i = 0; i < 2 * frames; ++i) out[i] = c->level;
    return noErr;
  }
};

class HeadlessDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    audio_test::UseHeadlessAudio(48000);
    // More than will be granted: 5 ms at 48000 is 240 frames, so the period becomes 128. The first
    // test on this fixture reads that back.
    const UInt32 asked = 256;
    ASSERT_EQ(AudioDeviceSetProperty(kDefaultOutputDeviceID, nullptr, 0, false, kAudioDevicePropertyBufferFrameSize,
                                     sizeof asked, &asked),
              noErr);
    ComponentDescription d{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput, kAudioUnitManufacturer_Apple, 0, 0};
    Component component = FindNextComponent(nullptr, &d);
    ASSERT_NE(component, nullptr);
    // Searching on from the one found gives nothing, so the description matches exactly one
    // component.
    EXPECT_EQ(FindNextComponent(component, &d), nullptr);
    ASSERT_EQ(OpenAComponent(component, &unit_), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit_), noErr);
    AURenderCallbackStruct callback{Counter::Render, &counter_};
    ASSERT_EQ(AudioUnitSetProperty(unit_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                   sizeof callback),
              noErr);
  }
  void TearDown() override {
    // Tests may leave the unit started, so closing has to deal with a running unit. The real clock
    // comes back only after that.
    CloseComponent(unit_);
    clock_test::UseRealClock();
  }

  AudioUnit unit_ = nullptr;
  Counter counter_;
};

TEST(GrantedPeriod, LargestPowerOfTwoWithinTheAskAndFiveMilliseconds) {
  struct Case {
    UInt32 asked;
    double rate;
    UInt32 granted;
  };
  // 5 ms is 220.5 frames at 44100, 480 at 96000 and 40 at 8000, so large asks come down to 128,
  // 256 and 32. Below that limit the ask decides: 100 becomes 64, while 16 and 1 are powers of two
  // already and stay.
  for (Case c : {Case{256, 44100, 128}, Case{256, 48000, 128}, Case{512, 96000, 256}, Case{16, 44100, 16},
                 Case{100, 44100, 64}, Case{128, 8000, 32}, Case{1, 44100, 1}}) {
    EXPECT_EQ(GrantedPeriodFrames(c.asked, c.rate), c.granted) << c.asked << " at " << c.rate;
  }
}

TEST_F(HeadlessDevice, AStartedUnitIsPulledAtTheNextGridTimeAndSoundsAPeriodLater) {
  UInt32 frames = 0, size = sizeof frames;
  ASSERT_EQ(AudioDeviceGetProperty(kDefaultOutputDeviceID, 0, false, kAudioDevicePropertyBufferFrameSize, &size,
                                   &frames),
            noErr);
  ASSERT_EQ(frames, 128u);
  AudioStreamBasicDescription format{};
  // The size goes in as the room available and can be changed by the call, so it is set again for
  // the larger structure.
  size = sizeof format;
  ASSERT_EQ(AudioUnitGetProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &format, &size),
            noErr);
  EXPECT_EQ(format.mSampleRate, 48000.0);
  EXPECT_EQ(format.mChannelsPerFrame, 2u);
  // Only the rate differs from the device's 48000, so the refusal shows that the unit does not
  // convert rates; its input must already match.
  format.mSampleRate = 44100;
  EXPECT_EQ(AudioUnitSetProperty(unit_, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Input, 0, &format, size),
            kAudioUnitErr_FormatNotSupported);

  // Moves part of the way into a period of about 2667 us, so the unit starts between two grid
  // times and the first pull is still to come.
  clock_test::AdvanceMicroseconds(1000);
  const UInt64 started = MicrosecondsNow();
  ASSERT_EQ(AudioOutputUnitStart(unit_), noErr);
  audio_test::WaitRendered();
  EXPECT_EQ(counter_.calls, 0) << "nothing before the next grid time";
  // Integer division gives 2666, so three periods fall 2 us short of the true 8000. The 10 us
  // added to the advance below make up for it without reaching a fourth pull.
  const UInt64 period = 128 * 1000000 / 48000;  // 2666.67 us
  audio_test::AdvanceAndRender(3 * period + 10);
  EXPECT_EQ(counter_.calls, 3);
  EXPECT_TRUE(counter_.onRenderThread);
  const std::vector<audio_test::PlayedPeriod> played = audio_test::Played();
  ASSERT_EQ(played.size(), 3u);
  // The first pull comes strictly after the start and at most one period later, with 1 us for
  // rounding.
  EXPECT_GT(played[0].pullMicros, started);
  EXPECT_LE(played[0].pullMicros, started + period + 1);
  for (size_t i = 0; i < played.size(); ++i) {
    // What is pulled at one grid time sounds one period later; the 1 us allows for times kept in
    // whole microseconds.
    EXPECT_NEAR(static_cast<double>(played[i].playMicros - played[i].pullMicros), 128e6 / 48000, 1.0);
    EXPECT_EQ(played[i].frames, 128u);
    EXPECT_EQ(played[i].samples[0], 0.25f);
    if (i) {
      EXPECT_NEAR(static_cast<double>(played[i].pullMicros - played[i - 1].pullMicros), 128e6 / 48000, 1.0);
    }
  }
  // The callback's host time is the pull time in the same microseconds, not the later time at
  // which the frames sound.
  EXPECT_EQ(counter_.lastHostTime, played[2].pullMicros);
}

TEST_F(HeadlessDevice, VolumeAndRunningState) {
  // 7 is neither of the two valid answers, so a call that leaves the value untouched is noticed.
  UInt32 running = 7, size = sizeof running;
  ASSERT_EQ(AudioUnitGetProperty(unit_, kAudioOutputUnitProperty_IsRunning, kAudioUnitScope_Global, 0, &running,
                                 &size),
            noErr);
  EXPECT_EQ(running, 0u);
  ASSERT_EQ(AudioUnitSetParameter(unit_, kHALOutputParam_Volume, kAudioUnitScope_Output, 0, 0.5f, 0), noErr);
  ASSERT_EQ(AudioOutputUnitStart(unit_), noErr);
  ASSERT_EQ(AudioUnitGetProperty(unit_, kAudioOutputUnitProperty_IsRunning, kAudioUnitScope_Global, 0, &running,
                                 &size),
            noErr);
  EXPECT_EQ(running, 1u);
  // 3000 us is longer than one period of about 2667, so at least one pull takes place.
  audio_test::AdvanceAndRender(3000);
  const std::vector<float> samples = audio_test::PlayedSamples();
  ASSERT_FALSE(samples.empty());
  // The callback's 0.25 times the volume of 0.5.
  EXPECT_EQ(samples[0], 0.125f);
  EXPECT_EQ(AudioUnitSetParameter(unit_, 99, kAudioUnitScope_Output, 0, 0.5f, 0), kAudioUnitErr_InvalidParameter);
}

TEST_F(HeadlessDevice, AfterStopOrCallbackRemovalTheCallbackIsNotCalled) {
  ASSERT_EQ(AudioOutputUnitStart(unit_), noErr);
  audio_test::AdvanceAndRender(6000);
  ASSERT_GT(counter_.calls, 0);
  ASSERT_EQ(AudioOutputUnitStop(unit_), noErr);
  // Read after stop has returned. From here on even one more call is a failure, although 6000 us
  // would hold at least two pulls.
  const int calls = counter_.calls;
  audio_test::AdvanceAndRender(6000);
  EXPECT_EQ(counter_.calls, calls);

  // The virtual clock stands still between this start and the removal of the callback, so no pull
  // falls due and the count must stay as it was.
  ASSERT_EQ(AudioOutputUnitStart(unit_), noErr);
  AURenderCallbackStruct none{};
  ASSERT_EQ(AudioUnitSetProperty(unit_, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &none,
                                 sizeof none),
            noErr);
  // Drops the periods recorded while the callback was set; their 0.25 samples would fail the check
  // for silence.
  audio_test::ClearPlayed();
  audio_test::AdvanceAndRender(6000);
  EXPECT_EQ(counter_.calls, calls);
  for (float s : audio_test::PlayedSamples()) ASSERT_EQ(s, 0.0f) << "a unit without a callback gives silence";
}

// Under the real clock the render thread keeps the grid by itself.
TEST(HeadlessDeviceRealTime, PullsKeepTime) {
  audio_test::UseHeadlessAudio(44100);
  AudioUnit unit = nullptr;
  ComponentDescription d{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput, kAudioUnitManufacturer_Apple, 0, 0};
  ASSERT_EQ(OpenAComponent(FindNextComponent(nullptr, &d), &unit), noErr);
  ASSERT_EQ(AudioUnitInitialize(unit), noErr);
  Counter counter;
  AURenderCallbackStruct callback{Counter::Render, &counter};
  ASSERT_EQ(AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                 sizeof callback),
            noErr);
  ASSERT_EQ(AudioOutputUnitStart(unit), noErr);
  // About 20 periods of 2.9 ms fit in this time. Only 3 are required below, which leaves room for
  // a loaded machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  // Closed before the record is read and before `counter`, which the callback writes to, goes out
  // of scope.
  CloseComponent(unit);
  const std::vector<audio_test::PlayedPeriod> played = audio_test::Played();
  ASSERT_GE(played.size(), 3u);
  // Pulls follow the grid: stamps are grid times, a whole number of periods
  // apart (a loaded machine may make the thread skip a period, never drift).
  const double period = GrantedPeriodFrames(256, 44100) * 1e6 / 44100;
  for (size_t i = 1; i < played.size(); ++i) {
    const double gap = static_cast<double>(played[i].pullMicros - played[i - 1].pullMicros);
    // A period is about 2902.5 us, so a gap of 5805 counts as 2 periods, one of them skipped. The
    // gap must then lie within 1 us of that whole number, and the check for at least 1 rules out
    // two pulls with the same stamp.
    const double periods = std::round(gap / period);
    EXPECT_GE(periods, 1.0);
    EXPECT_NEAR(gap, periods * period, 1.0);
  }
}

// A test may switch to the virtual clock while the render thread waits out
// the last moments before a real-clock deadline. The device must still be
// replaced, not wait for a deadline that the virtual clock never reaches.
TEST(HeadlessDeviceRealTime, SwitchingToTheVirtualClockNeverStrandsTheRenderThread) {
  ComponentDescription d{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput, kAudioUnitManufacturer_Apple, 0, 0};
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    // The round before ended on the virtual clock, so each round has to go back to the real one
    // before it makes its device.
    clock_test::UseRealClock();
    audio_test::UseHeadlessAudio(44100);
    AudioUnit unit = nullptr;
    ASSERT_EQ(OpenAComponent(FindNextComponent(nullptr, &d), &unit), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    ASSERT_EQ(AudioOutputUnitStart(unit), noErr);
    // A different point of the period each round; the spin before a
    // deadline is a third of it.
    std::this_thread::sleep_for(std::chrono::microseconds(5000 + 310 * round));
    clock_test::UseVirtualClock();
    // Shared with the thread below, which may outlive this test if the wait runs out; the promise
    // must still exist when the thread sets it.
    auto replaced = std::make_shared<std::promise<void>>();
    std::future<void> done = replaced->get_future();
    // Replacing the device could block for good if the render thread were stuck. On a detached
    // thread that becomes a failed wait, where a direct call or a join would hang the whole run.
    std::thread([replaced] {
      audio_test::UseHeadlessAudio(44100);
      replaced->set_value();
    }).detach();
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the device was not replaced";
    // The unit was opened before the device was replaced, so closing it must still work
    // afterwards.
    CloseComponent(unit);
  }
  // The last round leaves the virtual clock on; later tests should find the real one.
  clock_test::UseRealClock();
}

}  // namespace
