// Movies made at test time by Debian's ffmpeg, kept in one folder of the
// build tree that every test program shares; a sound sink that records
// what it is given; a desktop with a movie window on the virtual clock.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files/Files.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/movies/MovieSoundSink.h"
#include "platform/movies/Movies.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

namespace movie_test {

// Two seconds of red, then two of blue, 64 x 48 at 10 frames a second.
inline const char* const kRedBlue =
    "-filter_complex \"color=c=red:s=64x48:r=10:d=2[a];color=c=blue:s=64x48:r=10:d=2[b];"
    "[a][b]concat=n=2:v=1:a=0\"";

inline std::string FixtureFolder() {
  const std::string dir = std::string(MENTOVA_BUILD_DIR) + "/movie_fixtures";
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

// Makes `name` with ffmpeg once (the file name carries a hash of the
// arguments, so a changed command makes a new file); test programs running
// at once each write a file of their own and rename it into place. Empty
// when ffmpeg fails.
inline std::string MakeMovie(const std::string& name, const std::string& args) {
  const size_t dot = name.rfind('.');
  const std::string ext = name.substr(dot);
  char key[24];
  std::snprintf(key, sizeof key, "_%016zx", std::hash<std::string>{}(args));
  const std::string path = FixtureFolder() + "/" + name.substr(0, dot) + key + ext;
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) return path;
  const std::string tmp = path + ".part" + std::to_string(::getpid()) + ext;
  const std::string cmd = "ffmpeg -nostdin -v error -y " + args + " '" + tmp + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return "";
  }
  return path;
}

inline std::string RedBlueMovie() { return MakeMovie("t.mov", std::string(kRedBlue) + " -c:v qtrle"); }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file of this test process, removed by the caller.
inline std::string ScratchPath(const std::string& name) {
  return std::string(MENTOVA_BUILD_DIR) + "/movie_scratch_" + std::to_string(::getpid()) + "_" + name;
}

// Opens the movie at a POSIX path the way the system does: a designation,
// the movie file, the movie; the file is closed again.
inline OSErr OpenMovieAt(const std::string& path, Movie* movie) {
  *movie = nullptr;
  FSSpec spec;
  if (OSErr err = FSPathMakeFSSpec(path, &spec); err != noErr) return err;
  SInt16 ref = 0;
  if (OSErr err = OpenMovieFile(&spec, &ref, fsRdPerm); err != noErr) return err;
  const OSErr err = NewMovieFromFile(movie, ref, nullptr, nullptr, newMovieActive, nullptr);
  CloseMovieFile(ref);
  return err;
}

// Records every hand-over and flush.
struct RecordingSoundSink : MovieSoundSink {
  struct Chunk {
    const void* source;
    UInt64 at;
    std::vector<float> samples;
  };
  MovieSoundFormat format{44100, 1};
  std::vector<Chunk> chunks;
  int flushes = 0;

  MovieSoundFormat Format() const override { return format; }
  void Play(const void* source, const float* samples, size_t frames, UInt64 startMicros) override {
    chunks.push_back({source, startMicros,
                      std::vector<float>(samples, samples + frames * static_cast<size_t>(format.channels))});
  }
  void Flush(const void*) override { ++flushes; }

  std::vector<float> All() const {
    std::vector<float> out;
    for (const Chunk& c : chunks) out.insert(out.end(), c.samples.begin(), c.samples.end());
    return out;
  }
};

// A headless desktop on the virtual clock with the movie service entered
// and one plain window whose content is at kWindow.
class MovieDesk : public ::testing::Test {
 protected:
  static constexpr Rect kWindow{100, 200, 340, 520};  // 320 x 240

  void SetUp() override {
    clock_test::UseVirtualClock();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
    ASSERT_EQ(EnterMovies(), noErr);
    ClearMoviesStickyError();
    const Str255 title = {0};
    window_ = NewCWindow(nullptr, &kWindow, title, true, plainDBox, kFirstWindowOfClass, false, 0);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
    const Rect all = window_->portRect;
    EraseRect(&all);
  }

  void TearDown() override {
    for (Movie m : movies_) DisposeMovie(m);
    SetMovieSoundSink(nullptr);
    if (window_) DisposeWindow(window_);
    ExitMovies();
    StopScreen();
    clock_test::UseRealClock();
  }

  // Opens a movie that the fixture disposes of.
  Movie Open(const std::string& path) {
    Movie m = nullptr;
    EXPECT_EQ(OpenMovieAt(path, &m), noErr) << path;
    if (m) movies_.push_back(m);
    return m;
  }

  // A movie drawn into the window at `box`, at time scale 1000, started.
  Movie Playing(const std::string& path, Rect box) {
    Movie m = Open(path);
    if (!m) return nullptr;
    SetMovieGWorld(m, window_, nullptr);
    SetMovieBox(m, &box);
    SetMovieTimeScale(m, 1000);
    StartMovie(m);
    return m;
  }

  static void AdvanceMs(int ms) { clock_test::AdvanceMicroseconds(static_cast<UInt64>(ms) * 1000); }

  // The window's pixel at a local point, as 0xRRGGBB.
  uint32_t At(int16_t h, int16_t v) const {
    const RGBColor c = GetPixelRGB(&qd.screenBits, static_cast<int16_t>(h + kWindow.left),
                                   static_cast<int16_t>(v + kWindow.top));
    return (uint32_t{c.red} >> 8 << 16) | (uint32_t{c.green} >> 8 << 8) | (c.blue >> 8);
  }

  WindowPtr window_ = nullptr;
  std::vector<Movie> movies_;
};

}  // namespace movie_test
