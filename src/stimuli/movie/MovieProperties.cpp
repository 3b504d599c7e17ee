// The movie player's properties: the current time, volume and rate, and
// the fields the movie device and the action "MovieDo" read.
#include "stimuli/movie/MoviePlayer.h"

#include "stimuli/movie/MoviePlayerInternal.h"

// Reads and changes one movie's properties for the movie device. The setters check the record
// first, then the range or status, and only then call the movie service, so a refused request
// leaves the movie as it was. Time, volume and current rate are read live from the service, while
// the run rate, counters, window and status come from the record, where the status machine also
// works on them.
int Movie_SetCrntTime(MMovieStr* movie, TimeValue ct) {
  if (!MovieIsOpen(movie)) return -1;
  // The two looping pause states are refused because the run window there is narrower than the
  // selection. A movie not yet started is refused as well: Movie_Start places it at its own start
  // point.
  const bool settable = movie->runningStatus == MOVIE_IS_RUNNING || movie->runningStatus == MOVIE_IS_STOPPED;
  if (!settable || ct < movie->stime || ct > movie->etime) return 1;
  SetMovieTimeValue(movie->MvMovie, ct);
  return 0;
}

int Movie_GetCrntTime(MMovieStr* movie, TimeValue* ct) {
  if (!MovieIsOpen(movie)) return -1;
  const TimeValue t = GetMovieTime(movie->MvMovie, nullptr);
  if (ct) *ct = t;
  return 0;
}

// The movie service's volume is 8.8 fixed point: 100 gives 200/256.
int Movie_SetVolume(MMovieStr* movie, SInt16 vol) {
  if (!MovieIsOpen(movie)) return -1;
  if (vol < 0 || vol > 100) return 1;
  SetMovieVolume(movie->MvMovie, static_cast<ShortFixed>(vol * 2));
  return GetMoviesError();
}

int Movie_GetVolume(MMovieStr* movie, SInt16* vol) {
  if (!MovieIsOpen(movie)) return -1;
  const float v = static_cast<float>(GetMovieVolume(movie->MvMovie)) * 100.0f / 256.0f;
  if (vol) *vol = static_cast<SInt16>(v);
  return 0;
}

// Rate is 16.16 fixed point, so 0x10000 is normal speed and a negative value plays backwards. With
// `keepDirection`, a running rate of 0x10000 refuses -0x10000 with 1.
int Movie_SetRate(MMovieStr* movie, SInt32 rate, Boolean keepDirection) {
  if (!MovieIsOpen(movie)) return -1;
  if (rate == 0) return 1;
  if (keepDirection && (rate > 0) != (movie->rate_run > 0)) return 1;
  Movie m = movie->MvMovie;
  SetMoviePreferredRate(m, rate);
  const OSErr preferred = GetMoviesError();
  SetMovieRate(m, rate);
  const OSErr current = GetMoviesError();
  const bool playing =
      movie->runningStatus == MOVIE_IS_RUNNING || movie->runningStatus == MOVIE_IS_LOOPING_ON_PAUSE;
  // Reads the rate back from the service, as Movie_Process takes the direction of play from the
  // sign of `rate_run`.
  movie->rate_run = playing ? GetMovieRate(m) : GetMoviePreferredRate(m);
  return preferred | current;
}

int Movie_GetCrntRate(MMovieStr* movie, SInt32* rate) {
  if (!MovieIsOpen(movie)) return -1;
  const Fixed r = GetMovieRate(movie->MvMovie);
  if (rate) *rate = r;
  return 0;
}

namespace {

// `T` is deduced from both the member and the target, so a getter whose types differ does not
// compile.
template <typename T>
int Field(MMovieStr* movie, T MMovieStr::*field, T* out) {
  if (!MovieIsOpen(movie)) return -1;
  if (out) *out = movie->*field;
  return 0;
}

}  // namespace

int Movie_GetRunRate(MMovieStr* movie, SInt32* rate) { return Field(movie, &MMovieStr::rate_run, rate); }
int Movie_GetRepeat(MMovieStr* movie, SInt32* repeat) { return Field(movie, &MMovieStr::repeat, repeat); }
int Movie_GetLoopCounter(MMovieStr* movie, SInt32* counter) {
  return Field(movie, &MMovieStr::loopCounter, counter);
}
int Movie_GetSelectionStart(MMovieStr* movie, TimeValue* t) { return Field(movie, &MMovieStr::stime, t); }
int Movie_GetSelectionEnd(MMovieStr* movie, TimeValue* t) { return Field(movie, &MMovieStr::etime, t); }
int Movie_GetRunStart(MMovieStr* movie, TimeValue* t) { return Field(movie, &MMovieStr::stime_run, t); }
int Movie_GetRunEnd(MMovieStr* movie, TimeValue* t) { return Field(movie, &MMovieStr::etime_run, t); }
int Movie_GetStatus(MMovieStr* movie, eMovieRunningStatus* status) {
  return Field(movie, &MMovieStr::runningStatus, status);
}

// Checks only the record, so the last stretch can still be read once the movie is closed.
int Movie_GetSlotTime(MMovieStr* movie, TimeValue* before, TimeValue* after) {
  if (!movie) return -1;
  if (before) *before = movie->slotTimeBefore;
  if (after) *after = movie->slotTimeAfter;
  return 0;
}
