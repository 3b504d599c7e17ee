// The movie record and the helpers the service's files share. Internal to
// the movie service.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/pixels/GWorld.h"
#include "platform/movies/MovieSoundSink.h"
#include "platform/movies/Movies.h"
#include "platform/movies/SoundTrack.h"
#include "platform/movies/VideoTrack.h"

struct MovieRecord {
  std::shared_ptr<const MovieSource> file;  // the movie file's own access
  std::shared_ptr<const MovieSource> ram;   // set while loaded into memory
  std::unique_ptr<VideoTrack> video;
  std::unique_ptr<SoundTrack> sound;

  Rect naturalBox{};
  Rect box{};
  CGrafPtr port = nullptr;
  GDHandle device = nullptr;

  TimeScale scale = 600;
  int64_t durationUs = 0;
  int64_t segStartUs = 0, segEndUs = 0;  // the active segment

  // The clock: the movie time at a clock reading, advancing at `rate`
  // while active.
  Fixed rate = 0;
  Fixed preferredRate = 0x10000;
  bool active = false;
  UInt64 anchorClockUs = 0;
  int64_t anchorMovieUs = 0;

  ShortFixed volume = 0x100;

  // Drawing: the frame last drawn and where, and the staging world the
  // frame is scaled into.
  bool needsDraw = true;
  uint64_t drawnSerial = 0;
  GWorldPtr staging = nullptr;
  Rect stagingRect{};

  // Sound handed to the sink since it last started: from movie time
  // `soundStartUs` at clock time `soundClockUs`, `soundFrames` frames.
  bool soundLive = false;
  bool soundFailed = false;
  Fixed soundRate = 0;
  int soundOutRate = 0;
  int64_t soundStartUs = 0;
  UInt64 soundClockUs = 0;
  uint64_t soundFrames = 0;
  MovieSoundFormat soundFormat{};
  std::vector<float> soundBuffer;
};

// The access of an open movie file, or null.
std::shared_ptr<const MovieSource> MovieFileSource(SInt16 resRefNum);

// The error of the call in progress; a first error since the sticky error
// was cleared stays there too.
void SetMoviesError(OSErr err);

// The movie's time in microseconds now, within its active segment.
int64_t MovieTimeNowUs(const MovieRecord* m);
// Restarts the clock from the time it shows now (before any change of
// rate, activity or time).
void ReanchorMovie(MovieRecord* m);
// Microseconds of movie time to the movie's time scale and back.
TimeValue MicrosToMovieTime(const MovieRecord* m, int64_t us);
int64_t MovieTimeToMicros(const MovieRecord* m, TimeValue t);

// Drawing (MovieDrawing.cpp): the current frame into the port at the box,
// flushed; and freeing the staging world.
OSErr DrawMovieFrame(MovieRecord* m);
void DisposeMovieStaging(MovieRecord* m);

// Sound (MovieSound.cpp): hands the sink what is due, or stops handing
// over and flushes what was queued.
void DeliverMovieSound(MovieRecord* m);
void StopMovieSound(MovieRecord* m);
