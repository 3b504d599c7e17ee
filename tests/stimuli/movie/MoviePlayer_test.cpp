// The movie player on the red-then-blue movie: opening and what fails to,
// placement in the port, the selection and the expected length, rate and
// volume, and what a frame shows at a time of the virtual clock.
#include <cmath>
#include <random>

#include "MoviePlayerTestSupport.h"
#include "foundations/system/TimeReference.h"
#include "platform/system/Gestalt.h"

namespace {

using namespace movie_test;

// Takes a movie record through opening, preparing, starting and processing, then checks the
// record's fields, the movie underneath and the pixels of the test window. Movie_Play only places
// and prepares the movie; Movie_Start sets it going, and Movie_Process has to be called after each
// step of the virtual clock for anything to be drawn or counted. Return codes matter throughout:
// in most calls here 0 is success, 1 a refused value and -1 a missing movie, but Movie_Open
// returns 1 for success and 0 for failure.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

TEST(MoviePlayerInit, NeedsVersionTwoOrLater) {
  // The major version sits in the top byte, so 0x02000000 is the lowest that passes and 0x01FFFFFF
  // the highest that fails. The last case has no version entry at all.
  const struct {
    bool present;
    SInt32 version;
    int result;
  } cases[] = {{true, 0x07000000, 0}, {true, 0x02000000, 0}, {true, 0x01FFFFFF, -1}, {false, 0, -1}};
  for (const auto& c : cases) {
    if (c.present) SetGestaltValue(gestaltQuickTime, c.version);
    else DeleteGestaltValue(gestaltQuickTime);
    EXPECT_EQ(Movie_Init(), c.result) << std::hex << c.version;
    Movie_Term();
  }
  // The table outlives the test, so the altered version must not leak into later ones.
  gestalt_test::ResetGestaltTable();
}

class MoviePlayer : public MoviePlayerTest {};

TEST_F(MoviePlayer, OpenAndCloseKeepTheTag) {
  ASSERT_FALSE(RedBlueMovie().empty());
  MMovieStr& r = Record();
  std::strcpy(r.tag, "clip1");
  ASSERT_EQ(OpenRecord(&r, RedBlueMovie()), 1);
  EXPECT_EQ(r.MvValid, 1);
  EXPECT_NE(r.MvMovie, nullptr);
  EXPECT_EQ(Movie_Close(&r), 0);
  EXPECT_EQ(r.MvValid, 0);
  EXPECT_EQ(r.MvMovie, nullptr);
  EXPECT_STREQ(r.tag, "clip1") << "trials share the record and find it by its tag";
  EXPECT_EQ(OpenRecord(&r, RedBlueMovie()), 1) << "and it opens again";
}

TEST_F(MoviePlayer, FailedOpensLeaveNothingOpen) {
  const std::string dir = ScratchPath("opens");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  const std::vector<uint8_t> whole = ReadBytes(RedBlueMovie());
  ASSERT_FALSE(whole.empty());
  WriteBytes(dir + "/t.mov", whole);
  WriteBytes(dir + "/head.mov", std::vector<uint8_t>(whole.begin(), whole.begin() + 1000));
  std::vector<uint8_t> noise(3000);
  // The fixed seed gives the same noise on every run.
  std::mt19937 rng(11);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  WriteBytes(dir + "/noise.mov", noise);

  // Counted after the files are written, so that only the opens can change it. Counting opens a
  // descriptor of its own, but does so both times and cancels out.
  const int before = OpenDescriptors();
  // The third name would join two copies of the whole t.mov if ffmpeg read it as a concat address.
  // It has to fail, because a name is only ever the name of a file in the folder.
  for (const char* name : {"head.mov", "noise.mov", "concat:t.mov|t.mov", "missing.mov"}) {
    MMovieStr& r = Record();
    EXPECT_EQ(OpenRecord(&r, dir + "/" + name), 0) << name;
    EXPECT_EQ(r.MvMovie, nullptr) << name;
    EXPECT_EQ(r.MvValid, 0) << name;
    EXPECT_EQ(Movie_Close(&r), 0) << name;
  }
  EXPECT_EQ(OpenDescriptors(), before) << "no movie file stays open";
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(MoviePlayer, BoxIsCentredInThePortOrStretched) {
  // Rect runs top, left, bottom, right, and the movie is 64 wide and 48 high. Centred in 240 by
  // 320 its top is (240 - 48) / 2 = 96 and its left (320 - 64) / 2 = 128. Each axis stretches on
  // its own, so scaling the width alone keeps the height of 48. In the odd case 101 - 48 leaves
  // 53, which puts the top at 26.
  const struct {
    bool scaleX, scaleY;
    Rect r;
    Rect expected;
  } cases[] = {
      {false, false, Rect{0, 0, 240, 320}, Rect{96, 128, 144, 192}},
      {true, false, Rect{0, 0, 240, 320}, Rect{96, 0, 144, 320}},
      {false, true, Rect{0, 0, 240, 320}, Rect{0, 128, 240, 192}},
      {true, true, Rect{10, 20, 60, 120}, Rect{10, 20, 60, 120}},
      // Odd extents: each half rounded toward zero.
      {false, false, Rect{0, 0, 101, 201}, Rect{26, 68, 74, 132}},
  };
  ASSERT_FALSE(RedBlueMovie().empty());
  for (const auto& c : cases) {
    MMovieStr& r = Record();
    ASSERT_EQ(OpenRecord(&r, RedBlueMovie()), 1);
    ASSERT_EQ(Movie_Play(&r, window_, &c.r, c.scaleX, c.scaleY), 0);
    EXPECT_EQ(r.MvBounds, c.expected) << c.scaleX << c.scaleY << " " << c.r.bottom;
    Rect box;
    // The record's copy of the box and the movie's own must agree.
    GetMovieBox(r.MvMovie, &box);
    EXPECT_EQ(box, c.expected);
    EXPECT_EQ(r.MvWindow, window_);
    Movie_Close(&r);
  }
}

TEST_F(MoviePlayer, FramesShowAtTheirTimes) {
  MMovieStr& r = Record();
  Prepare(&r);
  Movie_Process(&r, 0);
  EXPECT_EQ(At(160, 120), kWhite) << "nothing before the start";
  ASSERT_EQ(Movie_Start(&r), 0);
  Run(&r, 1500);
  EXPECT_EQ(Now(&r), 1500);
  EXPECT_EQ(At(160, 120), kRed);
  // The first and last pixels inside the box: right 192 and bottom 144 are exclusive, so 191, 143
  // is still red while column 127, one to the left, stays white.
  EXPECT_EQ(At(128, 96), kRed);
  EXPECT_EQ(At(191, 143), kRed);
  EXPECT_EQ(At(127, 96), kWhite);
  // Now at 2500 of 4000; the colour changes somewhere between the two checks.
  Run(&r, 1000);
  EXPECT_EQ(At(160, 120), kBlue);
}

TEST_F(MoviePlayer, StretchedBoxSpansThePortsWidth) {
  MMovieStr& r = Record();
  // Has to be set before Prepare, which hands the record's flags to Movie_Play.
  r.flags.scale_x = 1;
  Prepare(&r);
  Movie_Start(&r);
  Run(&r, 1500);
  for (int16_t h : {0, 160, 319}) EXPECT_EQ(At(h, 120), kRed) << h;
  // Row 95 is just above the box: only the width was stretched, so the top is still 96.
  EXPECT_EQ(At(160, 95), kWhite);
}

TEST_F(MoviePlayer, SelectionAndLength) {
  // Times are in thousandths of a second, and a `to` of 0 means the movie's end. Rates are 16.16
  // fixed point, with 0 for the movie's own. The length is the selection times the repeats,
  // divided by the rate without its sign: 1000 to 3000 three times gives 6000, and 4000 twice at
  // 0x8000, half speed, gives 16000. A million repeats would be 4000000000, more than an SInt32
  // holds, so the result stops at 0x7FFFFF80.
  const struct {
    SInt32 from, to, repeat, rate;
    TimeValue stime, etime;
    SInt32 length;
  } cases[] = {
      {0, 0, 3, 0, 0, 4000, 12000},
      {1000, 3000, 3, 0, 1000, 3000, 6000},
      {5000, 0, 1, 0, 4000, 4000, 0},   // from past the end: starts at the end
      {0, 6000, 1, 0, 0, 4000, 4000},   // to past the end is ignored
      {0, 0, -1, 0, 0, 4000, 0},        // for ever
      {0, 0, 1, 0x20000, 0, 4000, 2000},  // twice as fast, half as long
      {0, 0, 2, 0x8000, 0, 4000, 16000},
      {0, 0, 1, -0x10000, 0, 4000, 4000},
      {0, 0, 1000000, 0, 0, 4000, 0x7FFFFF80},  // longer than a long holds
  };
  for (const auto& c : cases) {
    MMovieStr& r = Record();
    r.stime_user = c.from;
    r.etime_user = c.to;
    r.repeat = c.repeat;
    r.rate_user = c.rate;
    Prepare(&r);
    EXPECT_EQ(r.stime, c.stime) << c.from << "-" << c.to;
    EXPECT_EQ(r.etime, c.etime) << c.from << "-" << c.to;
    EXPECT_EQ(Movie_Length(&r), c.length) << c.from << "-" << c.to << " x" << c.repeat << " rate " << c.rate;
    TimeValue start = -1, length = -1;
    // The active segment is a start and a duration, not a start and an end.
    GetMovieActiveSegment(r.MvMovie, &start, &length);
    EXPECT_EQ(start, c.stime);
    EXPECT_EQ(length, c.etime - c.stime);
    Movie_Close(&r);
  }
}

TEST_F(MoviePlayer, VolumeOnAScaleOfAHundred) {
  MMovieStr& r = Record();
  Prepare(&r);
  SInt16 vol = -1;
  EXPECT_EQ(Movie_GetVolume(&r, &vol), 0);
  EXPECT_EQ(vol, 100) << "no volume asked for: the movie's own, full";
  EXPECT_EQ(Movie_SetVolume(&r, 100), 0);
  // Setting and reading use different scales. Setting doubles the number, so 100 becomes 200,
  // while reading takes 256 as 100, so 200 comes back as 200 * 100 / 256 = 78. A value set and
  // read back is therefore not the same.
  EXPECT_EQ(GetMovieVolume(r.MvMovie), 200);
  Movie_GetVolume(&r, &vol);
  EXPECT_EQ(vol, 78);
  // Values outside 0 to 100 are refused, not clamped, and the old volume stays.
  for (SInt16 bad : {SInt16{101}, SInt16{-1}}) {
    EXPECT_EQ(Movie_SetVolume(&r, bad), 1);
    EXPECT_EQ(GetMovieVolume(r.MvMovie), 200);
  }
  EXPECT_EQ(Movie_SetVolume(&r, 0), 0);
  Movie_GetVolume(&r, &vol);
  EXPECT_EQ(vol, 0);
  EXPECT_EQ(Movie_GetVolume(&r, nullptr), 0);
}

TEST_F(MoviePlayer, SoundAtVolumeFiftyIsScaledByAHundredOver256) {
  const std::string tone = MakeMovie("tone.mov",
                                     "-f lavfi -i color=c=black:s=16x16:r=10:d=2 "
                                     "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 "
                                     "-c:v qtrle -c:a pcm_s16be -shortest");
  ASSERT_FALSE(tone.empty());
  RecordingSoundSink sink;
  SetMovieSoundSink(&sink);
  std::vector<std::vector<float>> heard;
  // The same tone is played at the movie's own volume and then at 50, which is stored as 100 of
  // 256. The virtual clock makes both runs advance alike, so they can be compared sample by
  // sample.
  for (SInt16 volume : {SInt16{-1}, SInt16{50}}) {
    sink.chunks.clear();
    MMovieStr& r = Record();
    r.volume_user = volume;
    ASSERT_EQ(OpenRecord(&r, tone), 1);
    ASSERT_EQ(Movie_Play(&r, window_, &window_->portRect, false, false), 0);
    Movie_Start(&r);
    // 200 ms at 44100 samples a second is 8820 per channel, enough for the 8000 compared below.
    Run(&r, 200, 1);
    heard.push_back(sink.All());
    Movie_Close(&r);
  }
  ASSERT_GE(heard[1].size(), 8000u);
  ASSERT_GE(heard[0].size(), heard[1].size());
  float peak = 0;
  for (size_t k = 0; k < 8000; ++k) {
    EXPECT_NEAR(heard[1][k], heard[0][k] * 100.0f / 256.0f, 1e-6f) << k;
    peak = std::max(peak, std::fabs(heard[0][k]));
  }
  // Two silent runs would also match, so the tone has to be really there.
  EXPECT_GT(peak, 0.1f);
}

TEST_F(MoviePlayer, RatesKeepTheirDirectionWhenAsked) {
  MMovieStr& r = Record();
  Prepare(&r);
  EXPECT_EQ(r.rate_default, 0x10000);
  EXPECT_EQ(r.rate_run, 0x10000);
  // A rate of 0 is refused; stopping is left to the pause and stop calls.
  EXPECT_EQ(Movie_SetRate(&r, 0, false), 1);
  // Not playing: the rate in effect is the preferred one.
  EXPECT_EQ(Movie_SetRate(&r, 0x8000, false), 0);
  EXPECT_EQ(r.rate_run, 0x8000);
  // Brings back rate_default, so the half speed set above does not carry over into the start
  // below.
  EXPECT_EQ(Movie_Reset(&r), 0);
  EXPECT_EQ(r.rate_run, 0x10000);

  Movie_Start(&r);
  Run(&r, 500);
  EXPECT_EQ(Movie_SetRate(&r, -0x10000, true), 1) << "the other direction is refused";
  EXPECT_EQ(r.rate_run, 0x10000);
  EXPECT_EQ(Movie_SetRate(&r, 0x20000, true), 0);
  EXPECT_EQ(r.rate_run, 0x20000);
  SInt32 rate = 0;
  EXPECT_EQ(Movie_GetCrntRate(&r, &rate), 0);
  EXPECT_EQ(rate, 0x20000);
  Run(&r, 500);
  // 500 ms at normal speed and 500 ms at double speed: 500 + 1000.
  EXPECT_EQ(Now(&r), 1500) << "half a second at twice the speed";
  EXPECT_EQ(Movie_SetRate(&r, -0x10000, false), 0);
  EXPECT_EQ(r.rate_run, -0x10000);
  // The direction kept is that of the rate in effect, now backwards, so even the movie's original
  // rate is refused.
  EXPECT_EQ(Movie_SetRate(&r, 0x10000, true), 1);
}

TEST_F(MoviePlayer, NullRecordsAndRecordsWithoutAMovie) {
  MMovieStr none = DefaultMovieRecord();
  // Values other than zero, so that it shows below which fields processing clears and which it
  // leaves alone.
  none.progress = 1;
  none.slotTimeBefore = 7;
  none.slotTimeAfter = 9;
  TimeValue t = 0;
  SInt32 v = 0;
  SInt16 s = 0;
  eMovieRunningStatus status;
  for (MMovieStr* r : {static_cast<MMovieStr*>(nullptr), &none}) {
    EXPECT_EQ(Movie_Play(r, window_, &window_->portRect, false, false), -1);
    EXPECT_EQ(Movie_Reset(r), -1);
    EXPECT_EQ(Movie_Start(r), -1);
    EXPECT_EQ(Movie_Pause(r), -1);
    EXPECT_EQ(Movie_LoopingPause(r, 500), -1);
    EXPECT_EQ(Movie_StopLoopingPause(r), -1);
    EXPECT_EQ(Movie_Setup(r), -1);
    EXPECT_EQ(Movie_Length(r), -1);
    EXPECT_EQ(Movie_SetCrntTime(r, 0), -1);
    EXPECT_EQ(Movie_GetCrntTime(r, &t), -1);
    EXPECT_EQ(Movie_SetVolume(r, 50), -1);
    EXPECT_EQ(Movie_GetVolume(r, &s), -1);
    EXPECT_EQ(Movie_SetRate(r, 0x10000, false), -1);
    EXPECT_EQ(Movie_GetCrntRate(r, &v), -1);
    EXPECT_EQ(Movie_GetRepeat(r, &v), -1);
    EXPECT_EQ(Movie_GetStatus(r, &status), -1);
  }
  // Stopping, like closing and marking as done, is no error on a record without a movie, but
  // stopping a null record is.
  EXPECT_EQ(Movie_Stop(nullptr), -1);
  EXPECT_EQ(Movie_Stop(&none), 0);
  EXPECT_EQ(Movie_SetDone(&none), 0);
  EXPECT_EQ(Movie_Close(&none), 0);
  Movie_Process(nullptr, 0);
  Movie_Process(&none, 0);
  // Processing clears the progress mark even without a movie, while the last reported times stay
  // readable.
  EXPECT_EQ(none.progress, 0);
  TimeValue before = 0, after = 0;
  EXPECT_EQ(Movie_GetSlotTime(&none, &before, &after), 0);
  EXPECT_EQ(before, 7);
  EXPECT_EQ(after, 9);
  EXPECT_EQ(Movie_GetSlotTime(nullptr, &before, &after), -1);
}

TEST_F(MoviePlayer, CutMoviePlaysWhatItHasAndFinishes) {
  // With faststart the index comes before the media, so cutting the tail loses frames but leaves
  // the movie able to open.
  const std::string fast = MakeMovie("fast.mov", std::string(kRedBlue) + " -c:v qtrle -movflags +faststart");
  ASSERT_FALSE(fast.empty());
  std::vector<uint8_t> bytes = ReadBytes(fast);
  bytes.resize(bytes.size() * 7 / 10);
  const std::string dir = ScratchPath("cut");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  WriteBytes(dir + "/cut.mov", bytes);
  MMovieStr& r = Record();
  // Without preloading, the missing media is met during play and not beforehand.
  r.flags.preload = 0;
  ASSERT_EQ(OpenRecord(&r, dir + "/cut.mov"), 1);
  ASSERT_EQ(Movie_Play(&r, window_, &window_->portRect, false, false), 0);
  Movie_Start(&r);
  Run(&r, 500);
  EXPECT_EQ(At(160, 120), kRed);
  // 4100 ms in all, just past the four seconds: lost frames must not keep the movie from
  // finishing.
  Run(&r, 3600);
  eMovieRunningStatus status;
  Movie_GetStatus(&r, &status);
  EXPECT_EQ(status, MOVIE_IS_FINISHED);
  EXPECT_NE(GetMoviesStickyError(), noErr) << "the damage is told";
  const uint32_t shown = At(160, 120);
  // Which frame is the last readable one depends on where the cut falls, so either colour will do,
  // but the box must not be blank.
  EXPECT_TRUE(shown == kRed || shown == kBlue) << std::hex << shown;
  std::system(("rm -rf '" + dir + "'").c_str());
}

TEST_F(MoviePlayer, PreparingAMovieWithoutAFirstFrameFails) {
  const std::string fast = MakeMovie("fast.mov", std::string(kRedBlue) + " -c:v qtrle -movflags +faststart");
  ASSERT_FALSE(fast.empty());
  std::vector<uint8_t> bytes = ReadBytes(fast);
  // The index, and a few bytes of the media.
  size_t at = 0;
  // Walks the top-level atoms: each starts with a four-byte big-endian size that counts its own
  // header, then a four-byte type. Adding the size leads to the next atom, until the media atom is
  // found.
  while (at + 8 <= bytes.size() && std::memcmp(&bytes[at + 4], "mdat", 4) != 0)
    at += (size_t{bytes[at]} << 24) | (size_t{bytes[at + 1]} << 16) | (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
  ASSERT_LT(at + 8, bytes.size());
  // Keeps everything before the media, its eight-byte header and four bytes of data, too little
  // for a first frame.
  bytes.resize(at + 8 + 4);
  const std::string dir = ScratchPath("first");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  WriteBytes(dir + "/first.mov", bytes);
  MMovieStr& r = Record();
  ASSERT_EQ(OpenRecord(&r, dir + "/first.mov"), 1) << "the index is whole";
  EXPECT_NE(Movie_Play(&r, window_, &window_->portRect, false, false), 0);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// The movie device's poll reads the time of day; under the virtual clock
// it moves only with the clock.
TEST(MovieClock, TimeOfDayFollowsTheVirtualClock) {
  clock_test::SetVirtualLocalTime(2026, 3, 2, 10, 0, 0, 0);
  const double start = GetTimeReference(2);
  EXPECT_DOUBLE_EQ(GetTimeReference(2), start);
  clock_test::AdvanceMicroseconds(1500);
  // 1500 microseconds read as 1.5, so the argument 2 asks for milliseconds.
  EXPECT_DOUBLE_EQ(GetTimeReference(2) - start, 1.5);
  // The clock is shared by the whole process, so it must not stay virtual for later tests.
  clock_test::UseRealClock();
}

}  // namespace
