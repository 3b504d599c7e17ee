// Movie sound on the headless device: frames sound at the clock time they
// were stamped with, one movie's hand-overs follow one another without
// gaps, a flush drops what has not played, and movies mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/movies/MovieTestSupport.h"
#include "platform/sound/output/AudioDevice.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "platform/sound/channels/MovieAudioSink.h"
#include "platform/system/Beep.h"

namespace {

constexpr double kRate = 44100;
constexpr double kPeriodUs = 128 * 1e6 / kRate;  // the headless device's period at 44.1 kHz
constexpr double kFrameUs = 1e6 / kRate;

// Frame i of a ramp is (i + 1) / 10000 on both channels, so a heard sample
// tells which frame it was.
std::vector<float> Ramp(size_t from, size_t frames) {
  std::vector<float> r;
  for (size_t i = from; i < from + frames; ++i) r.insert(r.end(), 2, static_cast<float>(i + 1) / 10000.0f);
  return r;
}

struct Heard {
  long index;     // the frame of the ramp
  double micros;  // when it sounded
};

// Every frame heard, with its time from the period it was played in.
std::vector<Heard> HeardFrames() {
  std::vector<Heard> heard;
  for (const audio_test::PlayedPeriod& p : audio_test::Played()) {
    for (UInt32 j = 0; j < p.frames; ++j) {
      const float left = p.samples[2 * j];
      EXPECT_EQ(left, p.samples[2 * j + 1]);
      if (left != 0)
        heard.push_back({std::lround(left * 10000.0f) - 1, static_cast<double>(p.playMicros) + j * kFrameUs});
    }
  }
  return heard;
}

class MovieAudioSink : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_test::UseVirtualClock();
    audio_test::UseHeadlessAudio(kRate);
  }
  void TearDown() override {
    sink_->Flush(this);
    clock_test::UseRealClock();
  }
  MovieSoundSink* sink_ = AudioMovieSoundSink();
};

TEST_F(MovieAudioSink, StartAudioInstallsItInTheDevicesFormat) {
  ASSERT_EQ(StartAudio(AudioBackendChoice::kHeadless), noErr);
  EXPECT_EQ(GetMovieSoundSink(), sink_);
  SetMovieSoundSink(nullptr);
  SetBeepPlayer(nullptr);
  audio_test::UseHeadlessAudio(48000);
  EXPECT_EQ(sink_->Format().sampleRate, 48000);
  EXPECT_EQ(sink_->Format().channels, 2);
}

// A hand-over stamped ahead of the device is heard at its stamp; one
// stamped behind loses the frames already due, and the rest keep their
// time. The second hand-over follows the first whatever its stamp says.
TEST_F(MovieAudioSink, FramesSoundAtTheirStampAndFollowWithoutGaps) {
  struct Case {
    const char* name;
    long aheadUs;
  };
  for (const Case c : {Case{"ahead", 10000}, Case{"behind", -5000}, Case{"now", 0}}) {
    SCOPED_TRACE(c.name);
    audio_test::UseHeadlessAudio(kRate);
    clock_test::AdvanceMicroseconds(20000);
    const UInt64 at = static_cast<UInt64>(static_cast<long>(MicrosecondsNow()) + c.aheadUs);
    const std::vector<float> first = Ramp(0, 2205), second = Ramp(2205, 2205);
    sink_->Play(this, first.data(), 2205, at);
    sink_->Play(this, second.data(), 2205, at + 12345);
    audio_test::AdvanceAndRender(150000);
    const std::vector<Heard> heard = HeardFrames();
    ASSERT_FALSE(heard.empty());
    const double firstPlayable = static_cast<double>(audio_test::Played().front().playMicros);
    const long dropped = c.aheadUs > 0 ? 0 : std::lround((firstPlayable - static_cast<double>(at)) / kFrameUs);
    EXPECT_NEAR(heard.front().index, dropped, 1) << "only the frames already due are dropped";
    for (size_t k = 0; k < heard.size(); ++k) {
      ASSERT_EQ(heard[k].index, heard.front().index + static_cast<long>(k)) << "no gap, no repeat, at " << k;
      ASSERT_NEAR(heard[k].micros, static_cast<double>(at) + heard[k].index * kFrameUs, kFrameUs + 1) << k;
    }
    EXPECT_EQ(heard.back().index, 4409);
    sink_->Flush(this);
  }
}

TEST_F(MovieAudioSink, AFlushDropsWhatHasNotPlayedAndStopsTheDevice) {
  const std::vector<float> ramp = Ramp(0, 44100);
  sink_->Play(this, ramp.data(), 44100, MicrosecondsNow());
  audio_test::AdvanceAndRender(50000);
  const UInt64 flushed = MicrosecondsNow();
  sink_->Flush(this);
  const size_t periods = audio_test::Played().size();
  audio_test::AdvanceAndRender(50000);
  EXPECT_EQ(audio_test::Played().size(), periods) << "nothing is pulled once the last movie flushed";
  const std::vector<Heard> heard = HeardFrames();
  ASSERT_FALSE(heard.empty());
  // The last period pulled before the flush sounds from a period after its
  // pull, for one period.
  EXPECT_LE(heard.back().micros, static_cast<double>(flushed) + 2 * kPeriodUs) << "heard only what was pulled";
  EXPECT_LT(heard.back().index, 44100 / 10) << "not what was queued beyond it";

  // A new hand-over after the flush starts afresh at its own stamp.
  audio_test::ClearPlayed();
  const UInt64 again = MicrosecondsNow() + 5000;
  sink_->Play(this, ramp.data(), 441, again);
  audio_test::AdvanceAndRender(30000);
  const std::vector<Heard> after = HeardFrames();
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front().index, 0);
  EXPECT_NEAR(after.front().micros, static_cast<double>(again), kFrameUs + 1);
}

// Through the movie service: a movie with a 440 Hz sound track.
class MovieAudio : public movie_test::MovieDesk {
 protected:
  void SetUp() override {
    MovieDesk::SetUp();
    tone_ = movie_test::MakeMovie("tone440.mov",
                                  "-f lavfi -i color=c=black:s=16x16:r=10:d=1 "
                                  "-f lavfi -i sine=frequency=440:duration=1 "
                                  "-c:v qtrle -c:a pcm_s16be -shortest");
    ASSERT_FALSE(tone_.empty());
  }

  // Services every movie each millisecond while the device renders.
  static void Run(int ms) {
    for (int k = 0; k < ms; ++k) {
      audio_test::AdvanceAndRender(1000);
      MoviesTask(nullptr, 0);
    }
  }

  Movie Start(ShortFixed volume) {
    Movie m = Playing(tone_, Rect{0, 0, 16, 16});
    if (m) SetMovieVolume(m, volume);
    return m;
  }

  void Dispose(Movie m) {
    DisposeMovie(m);
    movies_.erase(std::find(movies_.begin(), movies_.end(), m));
  }

  // A fresh device whose grid starts now; answers its start.
  static UInt64 FreshDevice() {
    audio_test::UseHeadlessAudio(kRate);
    SetMovieSoundSink(AudioMovieSoundSink());
    return MicrosecondsNow();
  }

  // The periods played, by their pull time from `epoch`.
  static std::map<UInt64, std::vector<float>> Periods(UInt64 epoch) {
    std::map<UInt64, std::vector<float>> by;
    for (const audio_test::PlayedPeriod& p : audio_test::Played()) by[p.pullMicros - epoch] = p.samples;
    return by;
  }

  std::string tone_;
};

// "Volume" 50 is 100/256 of full volume; what the movie hands over at
// full volume is heard scaled so, from the movie's start time on.
TEST_F(MovieAudio, VolumeFiftyIsHeardScaledFromTheMoviesStart) {
  movie_test::RecordingSoundSink full;
  full.format = {44100, 2};
  SetMovieSoundSink(&full);
  const UInt64 fullStart = MicrosecondsNow();
  Movie r = Start(0x100);
  ASSERT_NE(r, nullptr);
  Run(400);
  Dispose(r);
  ASSERT_FALSE(full.chunks.empty());
  const UInt64 lead = full.chunks.front().at - fullStart;  // the first task, a millisecond in
  const std::vector<float> reference = full.All();

  FreshDevice();
  const UInt64 start = MicrosecondsNow();
  Movie m = Start(100);
  ASSERT_NE(m, nullptr);
  Run(300);
  const UInt64 t0 = start + lead;
  const std::vector<audio_test::PlayedPeriod> played = audio_test::Played();
  const auto first = std::find_if(played.begin(), played.end(), [](const audio_test::PlayedPeriod& p) {
    return std::any_of(p.samples.begin(), p.samples.end(), [](float s) { return s != 0; });
  });
  ASSERT_NE(first, played.end());
  EXPECT_GE(first->playMicros, t0);
  EXPECT_LE(static_cast<double>(first->playMicros), static_cast<double>(t0) + 2 * kPeriodUs + 1)
      << "heard from the first period that can still play it";
  std::vector<float> heard;
  for (auto p = first; p != played.end(); ++p) heard.insert(heard.end(), p->samples.begin(), p->samples.end());
  ASSERT_GE(heard.size(), 2u * 44100 * 250 / 1000);

  // The reference frame due when that period sounds, to within a frame.
  const long due = std::lround(static_cast<double>(first->playMicros - t0) / kFrameUs);
  const float gain = 100.0f / 256.0f;
  long found = -1;
  for (long at = std::max(0L, due - 1); at <= due + 1 && found < 0; ++at) {
    bool same = true;
    for (size_t i = 0; i < 2000 && same; ++i) same = std::fabs(heard[i] - reference[2 * at + i] * gain) < 1e-6f;
    if (same) found = at;
  }
  ASSERT_GE(found, 0) << "not the movie's sound at its time; due at frame " << due;
  ASSERT_LE(2 * found + heard.size(), reference.size());
  float peak = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    ASSERT_NEAR(heard[i], reference[2 * found + i] * gain, 1e-6f) << "sample " << i;
    peak = std::max(peak, std::fabs(heard[i]));
  }
  EXPECT_GT(peak, 0.03f);
}

// Two movies sound as the sum of each alone; stopping one flushes it, and
// from then on only the other is heard.
TEST_F(MovieAudio, TwoMoviesMixAndAFlushDropsTheRest) {
  UInt64 stoppedAt = 0;
  auto run = [&](bool a, bool b) {
    const UInt64 epoch = FreshDevice();
    Movie ma = a ? Start(0x100) : nullptr;
    Run(40);
    Movie mb = b ? Start(0x80) : nullptr;
    Run(160);
    stoppedAt = MicrosecondsNow() - epoch;
    if (ma) StopMovie(ma);
    Run(100);
    if (ma) Dispose(ma);
    if (mb) Dispose(mb);
    return Periods(epoch);
  };
  const auto onlyA = run(true, false);
  const auto onlyB = run(false, true);
  const auto both = run(true, true);
  ASSERT_FALSE(onlyA.empty());
  ASSERT_FALSE(onlyB.empty());

  EXPECT_LE(onlyA.rbegin()->first, stoppedAt) << "nothing of the first movie is pulled after its flush";
  const std::vector<float> silence(256, 0.0f);
  size_t afterStop = 0;
  for (const auto& [pull, samples] : both) {
    const auto a = onlyA.find(pull);
    const auto b = onlyB.find(pull);
    const std::vector<float>& sa = a == onlyA.end() ? silence : a->second;
    const std::vector<float>& sb = b == onlyB.end() ? silence : b->second;
    ASSERT_EQ(samples.size(), 256u);
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(samples[i], sa[i] + sb[i], 1e-6f) << pull << ":" << i;
    if (pull > stoppedAt) ++afterStop;
  }
  EXPECT_GT(afterStop, 20u) << "the second movie plays on";
  float peakB = 0;
  for (const auto& [pull, samples] : onlyB)
    for (float s : samples) peakB = std::max(peakB, std::fabs(s));
  EXPECT_GT(peakB, 0.01f);
}

}  // namespace
