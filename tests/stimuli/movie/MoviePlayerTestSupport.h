// A movie stimulus record as the movie device makes it, opened on a movie
// of the shared fixture folder and prepared in the test window.
#pragma once

#include <dirent.h>

#include <cstring>
#include <deque>
#include <string>

#include "platform/movies/MovieTestSupport.h"
#include "stimuli/movie/MoviePlayer.h"

namespace movie_test {

// The device's default record: all zero, no port, file name or volume,
// preloaded, played once, at the movie's own rate.
inline MMovieStr DefaultMovieRecord() {
  MMovieStr m{};
  m.stimPort = -1;
  m.fileName = -1;
  m.volume_user = -1;
  m.flags.preload = 1;
  m.repeat = 1;
  m.runningStatus = MOVIE_IS_NOT_STARTED;
  return m;
}

// The number of open descriptors, to tell whether a failure left a file open.
inline int OpenDescriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

class MoviePlayerTest : public MovieDesk {
 protected:
  void TearDown() override {
    for (MMovieStr& r : records_) Movie_Close(&r);
    MovieDesk::TearDown();
  }

  // A default record that lives as long as the test; closed at its end.
  MMovieStr& Record() { return records_.emplace_back(DefaultMovieRecord()); }

  // Movie_Open of the file at `path`, by its folder and name.
  SInt16 OpenRecord(MMovieStr* record, const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash), name = path.substr(slash + 1);
    SInt16 vRefNum = 0;
    SInt32 dirID = 0;
    EXPECT_EQ(GetPOSIXFolderID(folder, &vRefNum, &dirID), noErr);
    Str255 pname;
    pname[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    return Movie_Open(pname, vRefNum, dirID, record);
  }

  // Opened and prepared within the window's port rectangle.
  void Prepare(MMovieStr* record, const std::string& path = RedBlueMovie()) {
    ASSERT_FALSE(path.empty()) << "ffmpeg is needed";
    ASSERT_EQ(OpenRecord(record, path), 1);
    ASSERT_EQ(Movie_Play(record, window_, &window_->portRect, record->flags.scale_x, record->flags.scale_y), 0);
  }

  // Advances the clock in steps, processing after each.
  static void Run(MMovieStr* record, int ms, int step = 10) {
    for (int k = 0; k < ms; k += step) {
      AdvanceMs(step);
      Movie_Process(record, 0);
    }
  }

  static TimeValue Now(MMovieStr* record) {
    TimeValue t = -1;
    Movie_GetCrntTime(record, &t);
    return t;
  }

  std::deque<MMovieStr> records_;
};

}  // namespace movie_test
