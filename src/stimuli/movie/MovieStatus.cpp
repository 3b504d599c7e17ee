// The movie player's status machine: starting, pausing, the looping pause,
// stopping and finishing, and the processing step that advances a running
// movie, counts its plays and loops it over its run window.
#include "stimuli/movie/MoviePlayer.h"

#include <algorithm>

#include "stimuli/movie/MoviePlayerInternal.h"

// Moves a movie between its statuses and advances it at each poll. Movie_Start sets the run
// window, play counter and slot times on a first start, and Movie_Process then uses them to detect
// the boundary, count plays and rewind. A looping pause only narrows the run window while the
// movie plays on; ending it restores the selection. Stopping remembers whether the movie was
// looping, so that a later start resumes the same way.
SInt16 Movie_Start(MMovieStr* movie) {
  if (!MovieIsOpen(movie)) return -1;
  switch (movie->runningStatus) {
    case MOVIE_IS_LOOPING_ON_PAUSE: return Movie_StopLoopingPause(movie);
    case MOVIE_IS_RUNNING:
    case MOVIE_IS_FINISHED: return 0;
    case MOVIE_IS_NOT_STARTED:
    case MOVIE_IS_STOPPED:
    case MOVIE_IS_STOPPED_WHILE_LOOPING_ON_PAUSE: break;
  }
  Movie m = movie->MvMovie;
  MovieSetActive(movie, true);
  StartMovie(m);
  // The narrowed run window was left in place by Movie_Stop, so restoring the status is enough to
  // go on looping.
  if (movie->runningStatus == MOVIE_IS_STOPPED_WHILE_LOOPING_ON_PAUSE) {
    movie->runningStatus = MOVIE_IS_LOOPING_ON_PAUSE;
  } else {
    // Only a first start resets the window, counter and position; a stopped movie goes on from
    // where it was with its remaining plays.
    if (movie->runningStatus == MOVIE_IS_NOT_STARTED) {
      movie->stime_run = movie->stime;
      movie->etime_run = movie->etime;
      movie->loopCounter = movie->repeat;
      movie->progress = 1;
      // A movie played backwards begins at the end of its window.
      const TimeValue startPoint = movie->rate_run < 0 ? movie->etime_run : movie->stime_run;
      SetMovieTimeValue(m, startPoint);
      movie->slotTimeBefore = movie->slotTimeAfter = startPoint;
    }
    movie->runningStatus = MOVIE_IS_RUNNING;
  }
  return GetMoviesError();
}

SInt16 Movie_Pause(MMovieStr* movie) {
  if (!MovieIsOpen(movie)) return -1;
  if (movie->runningStatus == MOVIE_IS_RUNNING) {
    MovieSetActive(movie, false);
    StopMovie(movie->MvMovie);
    movie->runningStatus = MOVIE_IS_STOPPED;
  }
  return 0;
}

SInt16 Movie_LoopingPause(MMovieStr* movie, TimeValue deltaTime) {
  if (!MovieIsOpen(movie)) return -1;
  if (movie->runningStatus != MOVIE_IS_RUNNING) return 0;
  const TimeValue t = GetMovieTime(movie->MvMovie, nullptr);
  // At time 500 a `deltaTime` of -200 gives the window 300 to 500; with a selection starting at
  // 400 it is cut to 400 to 500.
  TimeValue low = t, high = t + deltaTime;
  if (deltaTime < 0) std::swap(low, high);
  movie->stime_run = std::max(movie->stime, low);
  movie->etime_run = std::min(high, movie->etime);
  movie->runningStatus = MOVIE_IS_LOOPING_ON_PAUSE;
  return 0;
}

SInt16 Movie_StopLoopingPause(MMovieStr* movie) {
  if (!MovieIsOpen(movie)) return -1;
  if (movie->runningStatus == MOVIE_IS_LOOPING_ON_PAUSE) {
    movie->stime_run = movie->stime;
    movie->etime_run = movie->etime;
    movie->runningStatus = MOVIE_IS_RUNNING;
  }
  return 0;
}

// Unlike Movie_Pause, this also halts a movie in a looping pause.
SInt16 Movie_Stop(MMovieStr* movie) {
  if (!movie) return -1;
  if (!movie->MvMovie) return 0;
  eMovieRunningStatus next;
  switch (movie->runningStatus) {
    case MOVIE_IS_RUNNING: next = MOVIE_IS_STOPPED; break;
    case MOVIE_IS_LOOPING_ON_PAUSE: next = MOVIE_IS_STOPPED_WHILE_LOOPING_ON_PAUSE; break;
    default: return 0;
  }
  MovieSetActive(movie, false);
  StopMovie(movie->MvMovie);
  movie->runningStatus = next;
  return GetMoviesError();
}

// The status becomes finished even when Movie_Stop had nothing to stop, and Movie_Start then does
// nothing.
int Movie_SetDone(MMovieStr* movie) {
  if (!movie) return -1;
  if (!movie->MvMovie) return 0;
  const int result = Movie_Stop(movie);
  movie->runningStatus = MOVIE_IS_FINISHED;
  return result;
}

void Movie_Process(MMovieStr* movie, SInt32 millisecs) {
  if (!movie) return;
  // Cleared before the status check, so a movie that is not running reports no progress.
  movie->progress = 0;
  if (!movie->MvMovie ||
      (movie->runningStatus != MOVIE_IS_RUNNING && movie->runningStatus != MOVIE_IS_LOOPING_ON_PAUSE))
    return;
  Movie m = movie->MvMovie;
  const TimeValue t = GetMovieTime(m, nullptr);
  const bool forward = movie->rate_run >= 0;
  if (t != movie->slotTimeAfter) {
    // Stretches do not overlap: after one ending at 100, a poll at 140 records 101 to 140, or at
    // 60 backwards, 99 to 60.
    movie->slotTimeBefore = movie->slotTimeAfter + (forward ? 1 : -1);
    movie->slotTimeAfter = t;
    movie->progress = 1;
  }
  // Compared with >= and <= because a poll may come after the boundary has been passed.
  const bool atBoundary = forward ? t >= movie->etime_run : t <= movie->stime_run;
  if (!atBoundary) {
    MoviesTask(m, millisecs);
    return;
  }
  // A looping pause loops its window without counting; a negative count
  // never reaches 0.
  if (movie->runningStatus == MOVIE_IS_RUNNING && movie->loopCounter > 0) --movie->loopCounter;
  // With `repeat` 2, the first boundary leaves 1 and rewinds; the second leaves 0 and finishes.
  if (movie->loopCounter == 0) movie->runningStatus = MOVIE_IS_FINISHED;
  else SetMovieTimeValue(m, forward ? movie->stime_run : movie->etime_run);
}
