// The movie service against movies that ffmpeg makes at test time: what
// opens and what is refused, frames that follow the virtual clock at any
// rate and box, the active segment, loading into memory, damage met while
// playing, and the service's errors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "MovieTestSupport.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/system/Gestalt.h"

namespace {

using namespace movie_test;

// Colours are 0xRRGGBB, so shifting one right by 16 leaves its red, as colourAt does below.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

class MovieService : public MovieDesk {};

TEST(MovieGestalt, AnswersAVersionOfTwoOrLater) {
  SInt32 version = 0;
  ASSERT_EQ(Gestalt(gestaltQuickTime, &version), noErr);
  // The major version is in the top byte: 0x01FFFFFF is the largest value of a version 1, and
  // 0x02000000 the smallest that passes.
  EXPECT_GT(version, 0x01FFFFFF);
}

TEST_F(MovieService, OpensAQuickTimeMovieWithItsDurationAndBox) {
  const std::string path = RedBlueMovie();
  ASSERT_FALSE(path.empty()) << "ffmpeg is needed";
  Movie m = Open(path);
  ASSERT_NE(m, nullptr);
  // The length in seconds does not change with the scale: 2400 units at 600 a second are 4 s,
  // which at 1000 a second read 4000.
  EXPECT_EQ(GetMovieTimeScale(m), 600);
  EXPECT_EQ(GetMovieDuration(m), 2400);
  SetMovieTimeScale(m, 1000);
  EXPECT_EQ(GetMovieDuration(m), 4000);
  Rect box;
  GetMovieBox(m, &box);
  // A Rect is top, left, bottom, right, so this box is 48 high and 64 wide.
  EXPECT_EQ(box, (Rect{0, 0, 48, 64}));
  // Rates are 16.16 fixed point, 0x10000 being normal speed, and the volume is 8.8, 0x100 being
  // full. Opening alone does not start the movie, hence the rate of 0.
  EXPECT_EQ(GetMoviePreferredRate(m), 0x10000);
  EXPECT_EQ(GetMovieRate(m), 0);
  EXPECT_EQ(GetMovieVolume(m), 0x100);
  EXPECT_TRUE(GetMovieActive(m));
  // Both start at -1, which neither result can be, so a call that stored nothing would fail here.
  // The length comes back in the new scale.
  TimeValue start = -1, length = -1;
  GetMovieActiveSegment(m, &start, &length);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 4000);
}

TEST_F(MovieService, FramesFollowTheVirtualClock) {
  // The box keeps the movie's own 64 by 48 size and only moves it, so no scaling blurs the edges
  // checked below. Time runs in milliseconds here: 1500 ms at normal rate read as 1500.
  Movie m = Playing(RedBlueMovie(), Rect{20, 30, 68, 94});
  ASSERT_NE(m, nullptr);
  AdvanceMs(1500);
  MoviesTask(m, 0);
  EXPECT_EQ(GetMoviesError(), noErr);
  EXPECT_EQ(GetMovieTime(m, nullptr), 1500);
  // At takes h before v, the reverse of a Point. The centre is h (30 + 94) / 2 = 62, v (20 + 68) /
  // 2 = 44. Right and bottom lie outside the box, so 93,67 is its last pixel.
  EXPECT_EQ(At(62, 44), kRed);
  EXPECT_EQ(At(30, 20), kRed);
  EXPECT_EQ(At(93, 67), kRed);
  EXPECT_EQ(At(29, 20), kWhite);  // nothing outside the box
  EXPECT_EQ(At(94, 67), kWhite);
  EXPECT_EQ(At(93, 68), kWhite);

  AdvanceMs(1000);
  MoviesTask(m, 0);
  EXPECT_EQ(At(62, 44), kBlue);
  PresentScreen();  // the task flushed the box, so it is shown
  // The presented image is in screen coordinates, so the window's left and top are added to the
  // local point.
  EXPECT_EQ(ReadPresentedImage().At(62 + kWindow.left, 44 + kWindow.top), kBlue);

  // The clock stops at the end with the rate kept, and plays on from a
  // time set back.
  AdvanceMs(5000);
  // The clock would be at 2500 + 5000 = 7500, but is held at the duration, 4000.
  MoviesTask(m, 0);
  EXPECT_EQ(GetMoviesError(), noErr) << "the end of a whole movie is no damage";
  EXPECT_EQ(GetMoviesStickyError(), noErr);
  EXPECT_EQ(At(62, 44), kBlue);
  EXPECT_EQ(GetMovieTime(m, nullptr), 4000);
  EXPECT_EQ(GetMovieRate(m), 0x10000);
  EXPECT_TRUE(IsMovieDone(m));
  // The rate was kept at the end, so setting the time is enough to go on: 1000 + 500 gives 1500,
  // and no new StartMovie is needed.
  SetMovieTimeValue(m, 1000);
  EXPECT_FALSE(IsMovieDone(m));
  AdvanceMs(500);
  MoviesTask(m, 0);
  EXPECT_EQ(GetMovieTime(m, nullptr), 1500);
  EXPECT_EQ(At(62, 44), kRed);
}

// A coded movie whose frames come out of the decoder in another order
// than they are stored, with key frames a second apart: the frame due is
// found forwards, backwards and after jumps. Colours are near, not exact.
TEST_F(MovieService, ReorderedFramesShowAtTheirTimes) {
  const std::string coded =
      MakeMovie("coded.mov", std::string(kRedBlue) + " -c:v libx264 -bf 2 -g 10 -pix_fmt yuv420p");
  ASSERT_FALSE(coded.empty());
  Movie m = Playing(coded, Rect{0, 0, 48, 64});
  ASSERT_NE(m, nullptr);
  // Shows the frame due at t and names its colour. The limits leave room for coding loss, while a
  // mixed or undrawn pixel gives '?', which matches neither colour.
  auto colourAt = [&](TimeValue t) {
    SetMovieTimeValue(m, t);
    MoviesTask(m, 0);
    EXPECT_EQ(GetMoviesError(), noErr) << t;
    const uint32_t p = At(32, 24);
    const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 200 && g < 60 && b < 60 ? 'r' : b > 200 && r < 60 && g < 60 ? 'b' : '?';
  };
  StopMovie(m);
  // The order matters: 1950 to 2050 steps over the colour change at 2000, 2500 to 1000 goes back
  // over it, and 3999 to 0 jumps from the last unit to the first.
  for (TimeValue t : {0, 1500, 1950, 2050, 3900, 2500, 1000, 100, 3999, 0})
    EXPECT_EQ(colourAt(t), t < 2000 ? 'r' : 'b') << t;
  // Playing through, forwards and back.
  SetMovieTimeValue(m, 0);
  StartMovie(m);
  // Each direction takes 80 steps of 50 ms, so the first pass ends at 4000 and the second comes
  // back to exactly 0.
  for (Fixed rate : {0x10000, -0x10000}) {
    SetMovieRate(m, rate);
    for (int ms = 0; ms < 4000; ms += 50) {
      AdvanceMs(50);
      MoviesTask(m, 0);
    }
  }
  EXPECT_EQ(GetMovieTime(m, nullptr), 0);
  EXPECT_GT(At(32, 24) >> 16, 200u) << "red again at the start";
  // GetMoviesError tells only of the latest call. The sticky error would still hold a failure from
  // any of the 160 tasks above.
  EXPECT_EQ(GetMoviesStickyError(), noErr);
}

TEST_F(MovieService, FrameIsScaledToTheBox) {
  // Left half red, right half blue.
  const std::string halves = MakeMovie(
      "halves.mov",
      "-filter_complex \"color=c=red:s=64x48:r=10:d=1,format=rgb24[a];"
      "color=c=blue:s=32x48:r=10:d=1,format=rgb24[b];[a][b]overlay=x=32:format=rgb\" -c:v qtrle");
  ASSERT_FALSE(halves.empty());
  // The first box doubles the width, which puts the seam at h = 64. The second halves both sides,
  // with the seam at 10 + 16 = 26. The samples keep a few pixels away from it, where scaling may
  // blend the colours.
  const struct {
    Rect box;
    std::vector<std::pair<Point, uint32_t>> pixels;  // local (v, h)
  } cases[] = {
      {Rect{0, 0, 48, 128}, {{{10, 0}, kRed}, {{10, 60}, kRed}, {{10, 68}, kBlue}, {{47, 127}, kBlue}}},
      {Rect{10, 10, 34, 42}, {{{10, 10}, kRed}, {{20, 23}, kRed}, {{20, 28}, kBlue}, {{33, 41}, kBlue}}},
  };
  for (const auto& c : cases) {
    // The second case checks that h 42, v 10 is white, a point the first case painted red. Without
    // erasing, the old picture would fail it.
    const Rect all = window_->portRect;
    EraseRect(&all);
    Movie m = Playing(halves, c.box);
    ASSERT_NE(m, nullptr);
    MoviesTask(m, 0);
    for (const auto& [p, colour] : c.pixels)
      EXPECT_EQ(At(p.h, p.v), colour) << "box right " << c.box.right << " at " << p.v << "," << p.h;
    EXPECT_EQ(At(c.box.right, c.box.top), kWhite);
  }
}

TEST_F(MovieService, RateActivityAndSegmentDriveTheClock) {
  Movie m = Playing(RedBlueMovie(), Rect{0, 0, 48, 64});
  ASSERT_NE(m, nullptr);
  SetMovieActive(m, false);
  AdvanceMs(1000);
  EXPECT_EQ(GetMovieTime(m, nullptr), 0) << "an inactive movie stands";
  // Time that passed while the movie was inactive is not caught up: the next second brings it to
  // 1000, not 2000.
  SetMovieActive(m, true);
  AdvanceMs(1000);
  EXPECT_EQ(GetMovieTime(m, nullptr), 1000);
  // At double rate 500 ms count as 1000 units, from 1000 to 2000. The reversed rate then takes 500
  // off again.
  SetMovieRate(m, 0x20000);
  AdvanceMs(500);
  EXPECT_EQ(GetMovieTime(m, nullptr), 2000);
  SetMovieRate(m, -0x10000);
  AdvanceMs(500);
  EXPECT_EQ(GetMovieTime(m, nullptr), 1500);
  StopMovie(m);
  EXPECT_EQ(GetMovieRate(m), 0);
  AdvanceMs(500);
  EXPECT_EQ(GetMovieTime(m, nullptr), 1500);

  // Backwards from the end: blue first, red later, standing at the start.
  SetMovieTimeValue(m, 4000);
  // From 4000 the clock runs down: 2500 ms later it is at 1500, in the red half, and after 5000
  // more it is held at 0. For a movie running backwards, the start is where it is done.
  SetMovieRate(m, -0x10000);
  MoviesTask(m, 0);
  EXPECT_EQ(At(32, 24), kBlue);
  AdvanceMs(2500);
  MoviesTask(m, 0);
  EXPECT_EQ(At(32, 24), kRed);
  AdvanceMs(5000);
  EXPECT_EQ(GetMovieTime(m, nullptr), 0);
  EXPECT_TRUE(IsMovieDone(m));

  // The active segment bounds the time both ways.
  SetMovieActiveSegment(m, 1000, 2000);
  // The segment is a start and a length, so it spans 1000 to 3000. The clock stood at 0 and is
  // pulled up to its start at once.
  EXPECT_EQ(GetMovieTime(m, nullptr), 1000);
  SetMovieRate(m, 0x10000);
  AdvanceMs(5000);
  EXPECT_EQ(GetMovieTime(m, nullptr), 3000);
  // A start of -1 makes the whole movie active again, so the clock held at 3000 can go on to 3500.
  SetMovieActiveSegment(m, -1, 0);
  AdvanceMs(500);
  EXPECT_EQ(GetMovieTime(m, nullptr), 3500);
}

TEST_F(MovieService, RefusesWhatIsNoQuickTimeMovieWithVideo) {
  const std::string whole = RedBlueMovie();
  ASSERT_FALSE(whole.empty());
  std::vector<uint8_t> head = ReadBytes(whole);
  head.resize(1000);
  std::vector<uint8_t> noise(4000);
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  const std::string soundOnly =
      MakeMovie("sound_only.mov", "-f lavfi -i sine=frequency=440:duration=1 -c:a pcm_s16be");
  // This is a well-formed video, copied below to a name ending in .mov, so it has to be refused
  // for its contents and not its name.
  const std::string matroska = MakeMovie("t.mkv", std::string(kRedBlue) + " -c:v ffv1");
  ASSERT_FALSE(soundOnly.empty());
  ASSERT_FALSE(matroska.empty());

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"the first 1,000 bytes", head},
      {"random bytes", noise},
      {"an empty file", {}},
      {"a movie without video", ReadBytes(soundOnly)},
      {"a Matroska file", ReadBytes(matroska)},
  };
  for (const auto& c : cases) {
    const std::string path = ScratchPath("refused.mov");
    WriteBytes(path, c.bytes);
    // The movie starts as a non-null value, so finding nullptr afterwards proves that the failed
    // open cleared it.
    Movie m = reinterpret_cast<Movie>(1);
    // The sticky error keeps the first failure, so without this the later cases would be compared
    // with the error of the first.
    ClearMoviesStickyError();
    const OSErr err = OpenMovieAt(path, &m);
    EXPECT_NE(err, noErr) << c.name;
    EXPECT_EQ(GetMoviesStickyError(), err) << c.name;
    EXPECT_EQ(m, nullptr) << c.name;
    std::remove(path.c_str());
  }
}

TEST_F(MovieService, OnlyRegularFilesOpen) {
  const std::string dir = ScratchPath("folder");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  const std::string fifo = ScratchPath("fifo.mov");
  // Nothing writes to this pipe, so an ordinary blocking open for reading would wait for ever and
  // hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    std::string path;
    OSErr err;
  } cases[] = {{dir, notAFileErr}, {fifo, notAFileErr}, {ScratchPath("missing.mov"), fnfErr}};
  for (const auto& c : cases) {
    Movie m = nullptr;
    EXPECT_EQ(OpenMovieAt(c.path, &m), c.err) << c.path;  // a pipe does not hold the open
  }
  ::rmdir(dir.c_str());
  std::remove(fifo.c_str());
}

TEST_F(MovieService, ANameIsNeverTakenAsAURL) {
  const std::string dir = ScratchPath("names");
  ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
  WriteBytes(dir + "/t.mov", ReadBytes(RedBlueMovie()));
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  ASSERT_EQ(GetPOSIXFolderID(dir, &vRefNum, &dirID), noErr);
  // Read as ffmpeg URLs, these would join two files, open one, or read a byte range of one, and
  // each refers to the real movie t.mov.
  for (const char* name : {"concat:t.mov|t.mov", "file:t.mov", "subfile,,start,0,end,0,,:t.mov"}) {
    Str255 pname;
    // A Str255 holds its length in the first byte and has no terminating zero.
    pname[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(pname + 1, name, pname[0]);
    FSSpec spec;
    SInt16 ref = 0;
    const OSErr made = FSMakeFSSpec(vRefNum, dirID, pname, &spec);
    // Either step may refuse the name, as a colon separates folders in a classic path. The spec is
    // opened only if it was made.
    EXPECT_TRUE(made != noErr || OpenMovieFile(&spec, &ref, fsRdPerm) != noErr) << name;
    // As a plain path in that folder it names a file that is not there.
    Movie m = nullptr;
    EXPECT_EQ(OpenMovieAt(dir + "/" + name, &m), fnfErr) << name;
  }
  // A file that has such a name is that one file, not two joined.
  WriteBytes(dir + "/concat:t.mov|t.mov", ReadBytes(RedBlueMovie()));
  Movie m = Open(dir + "/concat:t.mov|t.mov");
  ASSERT_NE(m, nullptr);
  SetMovieTimeScale(m, 1000);
  // Two joined copies would last 8000.
  EXPECT_EQ(GetMovieDuration(m), 4000);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A movie larger than the reader's buffer, so that reads reach the file.
std::string PatternMovie() {
  return MakeMovie("pattern.mov", "-f lavfi -i testsrc=size=160x120:rate=10:duration=4 -c:v qtrle");
}

TEST_F(MovieService, AMovieInMemoryNoLongerReadsItsFile) {
  const std::string source = PatternMovie();
  ASSERT_FALSE(source.empty());
  // The pass from disk is the control: it shows that emptying the file does break playing, so the
  // pass in memory proves something.
  for (bool inRam : {true, false}) {
    SCOPED_TRACE(inRam ? "in memory" : "from disk");
    const std::string path = ScratchPath("ram.mov");
    WriteBytes(path, ReadBytes(source));
    Movie m = Playing(path, Rect{0, 0, 120, 160});
    ASSERT_NE(m, nullptr);
    if (inRam) {
      ASSERT_EQ(LoadMovieIntoRam(m, 0, 4000, loadForwardTrackEdits | loadBackwardTrackEdits), noErr);
    }
    MoviesTask(m, 0);
    ASSERT_EQ(GetMoviesError(), noErr);
    const uint32_t first = At(80, 60);
    // Truncating empties the very file the movie has open. Removing its name would not do, since
    // an open file stays readable after that.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    ClearMoviesStickyError();
    // The jump to 3500 asks for a frame far from the one already drawn.
    AdvanceMs(3500);
    MoviesTask(m, 0);
    if (inRam) {
      EXPECT_EQ(GetMoviesError(), noErr);
      EXPECT_EQ(GetMoviesStickyError(), noErr);
    } else {
      EXPECT_NE(GetMoviesError(), noErr);
      EXPECT_EQ(GetMoviesStickyError(), GetMoviesError());
      EXPECT_EQ(At(80, 60), first) << "the last good frame stays";
    }
    std::remove(path.c_str());
  }
}

// The offset and size of the first top-level atom of a type.
bool FindAtom(const std::vector<uint8_t>& file, const char* type, size_t* at, size_t* size) {
  // An atom starts with a big-endian length, its own 8-byte header included, and a four-letter
  // type. A 20-byte atom at 0 puts the next at 20, and a length beyond the end stops the loop.
  for (size_t pos = 0; pos + 8 <= file.size();) {
    const size_t len = (size_t{file[pos]} << 24) | (size_t{file[pos + 1]} << 16) | (size_t{file[pos + 2]} << 8) |
                       file[pos + 3];
    if (std::memcmp(&file[pos + 4], type, 4) == 0) {
      *at = pos;
      *size = len;
      return true;
    }
    // A length of 0 would never move on, and one under 8 would land inside the header just read.
    if (len < 8) return false;
    pos += len;
  }
  return false;
}

TEST_F(MovieService, AMovieCutInsideItsMediaPlaysWhatItHas) {
  const std::string fast = MakeMovie("fast.mov", std::string(kRedBlue) + " -c:v qtrle -movflags +faststart");
  ASSERT_FALSE(fast.empty());
  std::vector<uint8_t> bytes = ReadBytes(fast);
  size_t mdat = 0, mdatSize = 0, moov = 0, moovSize = 0;
  ASSERT_TRUE(FindAtom(bytes, "mdat", &mdat, &mdatSize));
  ASSERT_TRUE(FindAtom(bytes, "moov", &moov, &moovSize));
  ASSERT_LT(moov, mdat) << "the index comes first";
  // Keeps all that precedes the media atom and six tenths of the atom itself. One of 1000 bytes at
  // 2000 would leave a file of 2600.
  bytes.resize(mdat + mdatSize * 6 / 10);
  const std::string path = ScratchPath("cut.mov");
  WriteBytes(path, bytes);

  Movie m = Playing(path, Rect{0, 0, 48, 64});
  ASSERT_NE(m, nullptr);
  OSErr damage = noErr;
  uint32_t lastGood = 0;
  int drawn = 0;
  for (int ms = 0; ms <= 4000; ms += 100) {
    MoviesTask(m, 0);
    const uint32_t shown = At(32, 24);
    // The first error ends the good part for good: even if a later task reports none, its picture
    // is held against lastGood.
    if (GetMoviesError() == noErr && damage == noErr) {
      EXPECT_EQ(shown, ms < 2000 ? kRed : kBlue) << ms;
      lastGood = shown;
      ++drawn;
    } else {
      if (damage == noErr) damage = GetMoviesError();
      EXPECT_EQ(shown, lastGood) << ms << ": the last good frame stays";
    }
    AdvanceMs(100);
  }
  // Without this, a movie that failed at once could pass with no frame ever compared.
  EXPECT_GT(drawn, 0);
  EXPECT_NE(damage, noErr);
  EXPECT_EQ(GetMoviesStickyError(), damage);
  std::remove(path.c_str());
}

TEST_F(MovieService, ErrorsStayStickyUntilCleared) {
  const auto* bogus = reinterpret_cast<Movie>(0x10);  // compared, never read
  GetMovieTime(const_cast<Movie>(bogus), nullptr);
  EXPECT_EQ(GetMoviesError(), invalidMovie);
  EXPECT_EQ(CloseMovieFile(12345), rfNumErr);
  EXPECT_EQ(GetMoviesError(), rfNumErr);
  // The two errors part here: the current one follows the latest call, and a successful call even
  // resets it, while the sticky one keeps the first failure until it is cleared.
  EXPECT_EQ(GetMoviesStickyError(), invalidMovie);
  Movie m = Open(RedBlueMovie());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetMoviesError(), noErr);
  EXPECT_EQ(GetMoviesStickyError(), invalidMovie);
  ClearMoviesStickyError();
  EXPECT_EQ(GetMoviesStickyError(), noErr);

  ExitMovies();
  Movie none = nullptr;
  EXPECT_EQ(OpenMovieAt(RedBlueMovie(), &none), movieToolboxUninitialized);
  EXPECT_EQ(none, nullptr);
  // Enters again, so that the test does not end with the service shut down.
  EXPECT_EQ(EnterMovies(), noErr);
}

}  // namespace
