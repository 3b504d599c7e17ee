// A movie's sound track reaches the sink converted to its format, stamped
// with the clock, scaled by the volume, at the movie's rate, and only
// while the movie plays forward.
#include <cmath>

#include "MovieTestSupport.h"

namespace {

using namespace movie_test;

class MovieSound : public MovieDesk {
 protected:
  void SetUp() override {
    MovieDesk::SetUp();
    tone_ = MakeMovie("tone.mov",
                      "-f lavfi -i color=c=black:s=16x16:r=10:d=2 "
                      "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                      "-c:v qtrle -c:a pcm_s16be -shortest");
    ASSERT_FALSE(tone_.empty());
    SetMovieSoundSink(&sink_);
  }

  // Plays `ms` milliseconds, servicing the movie every millisecond.
  void Run(Movie m, int ms) {
    for (int k = 0; k < ms; ++k) {
      AdvanceMs(1);
      MoviesTask(m, 0);
    }
  }

  static int ZeroCrossings(const std::vector<float>& s, size_t count) {
    int n = 0;
    for (size_t k = 1; k < std::min(count, s.size()); ++k) n += (s[k - 1] < 0) != (s[k] < 0);
    return n;
  }

  std::string tone_;
  RecordingSoundSink sink_;
};

TEST_F(MovieSound, VolumeScalesEverySample) {
  std::vector<std::vector<float>> runs;
  for (ShortFixed volume : {ShortFixed{0x100}, ShortFixed{100}}) {
    sink_.chunks.clear();
    const UInt64 start = MicrosecondsNow();
    Movie m = Playing(tone_, Rect{0, 0, 16, 16});
    ASSERT_NE(m, nullptr);
    SetMovieVolume(m, volume);
    Run(m, 300);
    ASSERT_FALSE(sink_.chunks.empty());
    // Stamped from the first task, a millisecond in, each chunk where the
    // one before ended.
    const UInt64 first = start + 1000;
    EXPECT_EQ(sink_.chunks.front().at, first);
    size_t frames = 0;
    for (const auto& c : sink_.chunks) {
      EXPECT_EQ(c.at, first + frames * 1000000 / 44100);
      EXPECT_EQ(c.source, m);
      frames += c.samples.size();
    }
    EXPECT_LT(sink_.chunks.size(), 20u) << "topped up now and then, not at every task";
    // Handed over a little ahead of the clock, never far.
    EXPECT_GE(frames, 300u * 44100 / 1000);
    EXPECT_LE(frames, 450u * 44100 / 1000);
    runs.push_back(sink_.All());
  }
  const std::vector<float>& full = runs[0];
  const std::vector<float>& scaled = runs[1];
  ASSERT_GE(scaled.size(), 13000u);
  EXPECT_NEAR(ZeroCrossings(full, 13230), 2 * 440 * 0.3, 3);
  float peak = 0;
  for (size_t k = 0; k < 13000; ++k) {
    EXPECT_NEAR(scaled[k], full[k] * 100.0f / 256.0f, 1e-6f) << k;
    peak = std::max(peak, std::fabs(full[k]));
  }
  EXPECT_GT(peak, 0.1f);
}

TEST_F(MovieSound, RateSetsThePitchAndBackwardsIsSilent) {
  Movie m = Playing(tone_, Rect{0, 0, 16, 16});
  ASSERT_NE(m, nullptr);
  SetMovieRate(m, 0x20000);
  Run(m, 200);
  EXPECT_NEAR(ZeroCrossings(sink_.All(), 4410), 2 * 880 * 0.1, 3) << "twice as fast, an octave up";

  const int flushes = sink_.flushes;
  SetMovieTimeValue(m, 100);
  EXPECT_EQ(sink_.flushes, flushes + 1) << "a jump drops what was queued";

  const struct {
    const char* name;
    void (*set)(Movie);
  } silent[] = {
      {"backwards", [](Movie mv) { SetMovieRate(mv, -0x10000); }},
      {"inactive", [](Movie mv) { SetMovieRate(mv, 0x10000), SetMovieActive(mv, false); }},
      {"stopped", [](Movie mv) { SetMovieActive(mv, true), StopMovie(mv); }},
      {"muted", [](Movie mv) { StartMovie(mv), SetMovieVolume(mv, 0); }},
  };
  for (const auto& s : silent) {
    s.set(m);
    const size_t before = sink_.chunks.size();
    Run(m, 50);
    EXPECT_EQ(sink_.chunks.size(), before) << s.name;
  }
}

}  // namespace
