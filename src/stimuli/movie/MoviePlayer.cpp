// The movie player's life of a movie: the service's start, opening and
// closing the file and its movie, preparing it in a window, resetting it,
// and its expected length.
#include "stimuli/movie/MoviePlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/files/ForkIO.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/system/Gestalt.h"
#include "stimuli/movie/MoviePlayerInternal.h"

namespace {

// The service's versions from 2.0 on.
constexpr SInt32 kLastVersionBeforeTwo = 33554431;

// Flags of LoadMovieIntoRam: the track edits in both directions.
constexpr SInt32 kLoadBothWays = loadForwardTrackEdits | loadBackwardTrackEdits;

// The low edge plus half the extent, the half rounded toward zero.
int Centre(int low, int high) { return low + (high - low) / 2; }

}  // namespace

void MovieSetActive(MMovieStr* movie, bool active) {
  if (static_cast<bool>(GetMovieActive(movie->MvMovie)) != active) SetMovieActive(movie->MvMovie, active);
}

int Movie_Init() {
  SInt32 version = 0;
  if (Gestalt(gestaltQuickTime, &version) != noErr || version <= kLastVersionBeforeTwo) return -1;
  return EnterMovies() == noErr ? 0 : -1;
}

void Movie_Term() { ExitMovies(); }

SInt16 Movie_Open(ConstStr255Param FileName, SInt16 vRefNum, SInt32 parID, MMovieStr* movie) {
  if (!movie) return -1;
  movie->MvValid = 1;
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vRefNum, parID, FileName, &spec);
  bool fileOpen = false;
  if (err == noErr) {
    err = OpenMovieFile(&spec, &movie->resRefNum, fsRdPerm);
    fileOpen = err == noErr;
  }
  if (err == noErr) {
    SInt16 resId = 0;
    err = NewMovieFromFile(&movie->MvMovie, movie->resRefNum, &resId, nullptr, newMovieActive, nullptr);
  }
  if (err == noErr && GetMoviesError() == noErr) return 1;
  // Nothing stays open for a movie that is not there.
  if (movie->MvMovie) DisposeMovie(movie->MvMovie);
  movie->MvMovie = nullptr;
  if (fileOpen) CloseMovieFile(movie->resRefNum);
  movie->resRefNum = 0;
  movie->MvValid = 0;
  return 0;
}

int Movie_Close(MMovieStr* movie) {
  if (!movie) return -1;
  if (!movie->MvMovie) return 0;
  if (movie->MvController) DisposeMovieController(movie->MvController);
  movie->MvController = nullptr;
  DisposeMovie(movie->MvMovie);
  movie->MvMovie = nullptr;
  CloseMovieFile(movie->resRefNum);
  movie->resRefNum = 0;
  movie->MvValid = 0;
  return 0;
}

SInt16 Movie_Play(MMovieStr* movie, WindowPtr Wind, const Rect* r, Boolean scale_x, Boolean scale_y) {
  if (!MovieIsOpen(movie) || !r) return -1;
  Movie m = movie->MvMovie;
  movie->MvWindow = Wind;
  ClearMoviesStickyError();
  GetMovieBox(m, &movie->MvBounds);

  Rect& box = movie->MvBounds;
  OffsetRect(&box, static_cast<int16_t>(Centre(r->left, r->right) - Centre(box.left, box.right)),
             static_cast<int16_t>(Centre(r->top, r->bottom) - Centre(box.top, box.bottom)));
  if (scale_x) {
    box.left = r->left;
    box.right = r->right;
  }
  if (scale_y) {
    box.top = r->top;
    box.bottom = r->bottom;
  }

  if (movie->MvController) DisposeMovieController(movie->MvController);
  movie->MvController = NewMovieController(m, &box, mcTopLeftMovie);
  SetMovieBox(m, &box);
  SetPort(Wind);
  SetMovieGWorld(m, Wind, nullptr);

  movie->rate_default = GetMoviePreferredRate(m);
  Movie_Reset(movie);

  SetMovieTimeScale(m, 1000);
  const TimeValue d = GetMovieDuration(m);
  movie->stime = std::min<TimeValue>(movie->stime_user, d);
  movie->etime = movie->etime_user != 0 && movie->etime_user <= d ? movie->etime_user : d;
  SetMovieActiveSegment(m, movie->stime, movie->etime - movie->stime);
  if (movie->flags.preload) LoadMovieIntoRam(m, movie->stime, movie->etime - movie->stime, kLoadBothWays);

  UpdateMovie(m);
  PrerollMovie(m, movie->stime, movie->rate_run);
  MovieSetActive(movie, false);
  return GetMoviesStickyError();
}

int Movie_Reset(MMovieStr* movie) {
  if (!MovieIsOpen(movie)) return -1;
  Movie_SetRate(movie, movie->rate_user != 0 ? movie->rate_user : movie->rate_default, false);
  Movie_SetVolume(movie, movie->volume_user);
  movie->runningStatus = MOVIE_IS_NOT_STARTED;
  return 0;
}

int Movie_Setup(MMovieStr* movie) {
  if (!MovieIsOpen(movie)) return -1;
  SetMovieTimeValue(movie->MvMovie, movie->stime);
  return 0;
}

// A movie asked to play at another rate than its own lasts that much
// longer or shorter.
SInt32 Movie_Length(MMovieStr* movie) {
  if (!MovieIsOpen(movie)) return -1;
  if (movie->repeat < 1) return 0;
  float length = static_cast<float>(movie->etime - movie->stime) * static_cast<float>(movie->repeat);
  if (movie->rate_user != 0 && movie->rate_run != 0 && movie->rate_default != 0)
    length *= std::fabs(static_cast<float>(movie->rate_default) / static_cast<float>(movie->rate_run));
  // Past the largest long a length means "too long to tell".
  if (!(length < 2147483520.0f)) return 0x7FFFFF80;
  return static_cast<SInt32>(length);
}
