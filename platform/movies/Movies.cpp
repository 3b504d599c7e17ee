// The movie calls: the service's errors, the movies and their controllers,
// place, time, rate, activity, volume, loading and the task.
#include <algorithm>
#include <climits>
#include <new>

#include "platform/movies/MovieInternal.h"
#include "platform/time/Clock.h"

// Keeps a list of live movies and runs the calls on them: a call given a movie looks it up in that
// list, works on its record and leaves its result in the shared error state. A movie's position is
// worked out from an anchor, a movie time paired with a clock reading, so a change of rate,
// activity, segment or position first moves the anchor to the present. Times are held in
// microseconds and turned into scale units at the edge of the calls. MoviesTask shows the frame
// for the computed time and hands over the sound. EnterMovies has to come before NewMovieFromFile.
struct MovieControllerRecord {
  Movie movie;
  Rect rect;
};

namespace {

bool g_entered = false;
OSErr g_lastError = noErr;
OSErr g_stickyError = noErr;

std::vector<MovieRecord*>& Movies() {
  static std::vector<MovieRecord*> movies;
  return movies;
}

// A movie of this service (a stale or foreign pointer is not), with the
// error set for the call when it is not.
MovieRecord* Valid(Movie m) {
  // The pointer is compared with the list before anything reads through it, so a disposed movie is
  // refused without touching its memory.
  const auto& all = Movies();
  if (m && std::find(all.begin(), all.end(), m) != all.end()) {
    SetMoviesError(noErr);
    return m;
  }
  SetMoviesError(invalidMovie);
  return nullptr;
}

// Needs segStartUs <= segEndUs, as std::clamp is undefined otherwise; NewMovieFromFile and
// SetMovieActiveSegment keep that order.
int64_t ClampUs(const MovieRecord* m, int64_t us) { return std::clamp(us, m->segStartUs, m->segEndUs); }

void SetRateNow(MovieRecord* m, Fixed rate) {
  if (rate == m->rate) return;
  // The time played so far has to be fixed at the old rate first. Two seconds into normal play, a
  // change to double speed without this would count those two seconds twice over and jump to four.
  ReanchorMovie(m);
  m->rate = rate;
  StopMovieSound(m);
}

void Task(MovieRecord* m) {
  if (!m->active) return;
  OSErr err = m->video->ShowFrameAt(MovieTimeNowUs(m));
  // A decode error does not stop the drawing: a frame shown earlier is still drawn if a redraw is
  // wanted. When drawing fails, needsDraw and drawnSerial stay as they were, so the next task
  // tries again, and the decode error takes precedence over the drawing error.
  if (m->video->HasFrame() && (m->needsDraw || m->video->FrameSerial() != m->drawnSerial)) {
    const OSErr drawn = DrawMovieFrame(m);
    if (drawn == noErr) {
      m->needsDraw = false;
      m->drawnSerial = m->video->FrameSerial();
    } else if (err == noErr) {
      err = drawn;
    }
  }
  if (err != noErr) SetMoviesError(err);
  DeliverMovieSound(m);
}

// Opens the tracks on another source (the file, or its copy in memory).
OSErr Reopen(MovieRecord* m, std::shared_ptr<const MovieSource> source) {
  // Both tracks are opened into locals before the record changes, so a failure leaves the movie
  // playing from its old source.
  std::unique_ptr<VideoTrack> video;
  std::unique_ptr<SoundTrack> sound;
  if (OSErr err = VideoTrack::Open(source, &video); err != noErr) return err;
  if (OSErr err = SoundTrack::Open(source, &sound); err != noErr) return err;
  StopMovieSound(m);
  m->video = std::move(video);
  m->sound = std::move(sound);
  m->soundFailed = false;
  m->needsDraw = true;
  m->drawnSerial = 0;
  return noErr;
}

}  // namespace

void SetMoviesError(OSErr err) {
  g_lastError = err;
  // Success resets the last error but leaves the sticky one, which holds the first failure until
  // ClearMoviesStickyError.
  if (err != noErr && g_stickyError == noErr) g_stickyError = err;
}

OSErr GetMoviesError() { return g_lastError; }
OSErr GetMoviesStickyError() { return g_stickyError; }
void ClearMoviesStickyError() { g_stickyError = noErr; }

OSErr EnterMovies() {
  g_entered = true;
  SetMoviesError(noErr);
  return noErr;
}

void ExitMovies() {
  // Blocks new movies only; those already in the list stay there and their calls go on working.
  g_entered = false;
  SetMoviesError(noErr);
}

// Adds the clock time since the anchor, scaled by the 16.16 rate, to the anchored movie time. At
// rate 0x8000, 2,000,000 microseconds of clock move the movie by 1,000,000; a negative rate moves
// it back.
int64_t MovieTimeNowUs(const MovieRecord* m) {
  int64_t us = m->anchorMovieUs;
  if (m->active && m->rate != 0) {
    const auto elapsed = static_cast<__int128>(MicrosecondsNow() - m->anchorClockUs);
    const __int128 moved = elapsed * m->rate / 0x10000;
    // The sum is made in 128 bits and limited before it is narrowed, so a long run at a high rate
    // cannot wrap around.
    us = static_cast<int64_t>(std::clamp<__int128>(us + moved, INT64_MIN / 2, INT64_MAX / 2));
  }
  return ClampUs(m, us);
}

void ReanchorMovie(MovieRecord* m) {
  // The movie time must be taken before the clock stamp is replaced, since it is computed from the
  // old stamp.
  m->anchorMovieUs = MovieTimeNowUs(m);
  m->anchorClockUs = MicrosecondsNow();
}

TimeValue MicrosToMovieTime(const MovieRecord* m, int64_t us) {
  // Division drops the fraction, which is why MovieTimeToMicros rounds up. At scale 600, time 1
  // becomes 1667 microseconds and converts back to 1, while 1666 would give 0.
  const __int128 t = static_cast<__int128>(us) * m->scale / 1000000;
  return static_cast<TimeValue>(std::clamp<__int128>(t, INT32_MIN, INT32_MAX));
}

// Rounded up, so that a time converted and converted back is the same.
int64_t MovieTimeToMicros(const MovieRecord* m, TimeValue t) {
  const __int128 scaled = static_cast<__int128>(t) * 1000000;
  __int128 us = scaled / m->scale;
  if (scaled % m->scale > 0) ++us;
  return static_cast<int64_t>(us);
}

OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, StringPtr resName,
                       SInt16 newMovieFlags, Boolean* dataRefWasChanged) {
  // The results are cleared before any check, so a caller finds no stale name, flag or movie after
  // a failure.
  if (resName) resName[0] = 0;
  if (dataRefWasChanged) *dataRefWasChanged = false;
  OSErr err = noErr;
  if (!theMovie) err = paramErr;
  else *theMovie = nullptr;
  std::shared_ptr<const MovieSource> file = MovieFileSource(resRefNum);
  // Each step runs only while err is noErr, so the first failure decides the error: a null result
  // pointer, then the missing EnterMovies, then a bad reference number.
  if (err == noErr && !g_entered) err = movieToolboxUninitialized;
  if (err == noErr && !file) err = rfNumErr;
  std::unique_ptr<MovieRecord> m;
  if (err == noErr) {
    m.reset(new (std::nothrow) MovieRecord);
    if (!m) err = memFullErr;
  }
  if (err == noErr) err = VideoTrack::Open(file, &m->video);
  if (err == noErr) err = SoundTrack::Open(file, &m->sound);
  // The unique_ptr still owns the record here, so a half-opened movie is freed with its tracks on
  // return.
  if (err != noErr) {
    SetMoviesError(err);
    return err;
  }
  m->file = std::move(file);
  m->naturalBox = Rect{0, 0, static_cast<int16_t>(m->video->Height()), static_cast<int16_t>(m->video->Width())};
  m->box = m->naturalBox;
  m->durationUs = std::max<int64_t>(m->video->DurationMicros(), 0);
  m->segStartUs = 0;
  m->segEndUs = m->durationUs;
  m->active = (newMovieFlags & newMovieActive) != 0;
  m->anchorClockUs = MicrosecondsNow();
  // The movie is in the file's data, not in a resource.
  if (resId) *resId = -1;
  // From here on Valid accepts the movie. The list keeps a plain pointer; the record belongs to
  // the caller until DisposeMovie.
  Movies().push_back(m.get());
  *theMovie = m.release();
  SetMoviesError(noErr);
  return noErr;
}

void DisposeMovie(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return;
  // Sound and staging are released while the record still exists, and the list entry goes before
  // the memory does.
  StopMovieSound(m);
  DisposeMovieStaging(m);
  auto& all = Movies();
  all.erase(std::find(all.begin(), all.end(), m));
  delete m;
}

void GetMovieBox(Movie theMovie, Rect* boxRect) {
  MovieRecord* m = Valid(theMovie);
  if (boxRect) *boxRect = m ? m->box : Rect{};
}

void SetMovieBox(Movie theMovie, const Rect* boxRect) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return;
  if (!boxRect) {
    SetMoviesError(paramErr);
    return;
  }
  m->box = *boxRect;
  m->needsDraw = true;
}

void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return;
  // A null port is replaced by the one GetGWorld reports. Its device is taken along only if the
  // caller gave none, so an explicit gdh is kept.
  if (!port) GetGWorld(&port, gdh ? nullptr : &gdh);
  m->port = port;
  m->device = gdh;
  m->needsDraw = true;
}

void GetMovieGWorld(Movie theMovie, CGrafPtr* port, GDHandle* gdh) {
  MovieRecord* m = Valid(theMovie);
  if (port) *port = m ? m->port : nullptr;
  if (gdh) *gdh = m ? m->device : nullptr;
}

MovieController NewMovieController(Movie theMovie, const Rect* movieRect, SInt32 someFlags) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return nullptr;
  if (!movieRect) {
    SetMoviesError(paramErr);
    return nullptr;
  }
  auto* mc = new (std::nothrow) MovieControllerRecord{m, *movieRect};
  if (!mc) {
    SetMoviesError(memFullErr);
    return nullptr;
  }
  if (someFlags & mcTopLeftMovie) {
    // The natural box is moved, not scaled: a movie 320 wide and 240 high with a rectangle at top
    // 10, left 20 gets the box 10, 20, 250, 340 (top, left, bottom, right).
    m->box = m->naturalBox;
    const int16_t dh = movieRect->left, dv = movieRect->top;
    m->box = Rect{static_cast<int16_t>(m->box.top + dv), static_cast<int16_t>(m->box.left + dh),
                  static_cast<int16_t>(m->box.bottom + dv), static_cast<int16_t>(m->box.right + dh)};
  } else {
    m->box = *movieRect;
  }
  m->needsDraw = true;
  return mc;
}

void DisposeMovieController(MovieController mc) {
  delete mc;
  SetMoviesError(noErr);
}

TimeScale GetMovieTimeScale(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  return m ? m->scale : 0;
}

void SetMovieTimeScale(Movie theMovie, TimeScale timeScale) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return;
  // The scale is a divisor in MovieTimeToMicros, so zero and negative values are refused.
  // Positions are stored in microseconds, so a new scale changes how times are reported but not
  // where the movie stands.
  if (timeScale <= 0) SetMoviesError(paramErr);
  else m->scale = timeScale;
}

TimeValue GetMovieDuration(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  return m ? MicrosToMovieTime(m, m->durationUs) : 0;
}

void SetMovieActiveSegment(Movie theMovie, TimeValue startTime, TimeValue duration) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return;
  // The current time is limited by the old segment, so it is fixed before the bounds move and then
  // brought inside the new ones below.
  ReanchorMovie(m);
  if (startTime == -1) {
    m->segStartUs = 0;
    m->segEndUs = m->durationUs;
  } else {
    if (startTime < 0 || duration < 0) {
      SetMoviesError(paramErr);
      return;
    }
    // At scale 600, start 600 and duration 1200 give 1,000,000 to 3,000,000 microseconds. In a
    // movie of 2.5 seconds the end is cut to 2,500,000, and a start past the movie's end leaves an
    // empty segment there.
    m->segStartUs = std::clamp<int64_t>(MovieTimeToMicros(m, startTime), 0, m->durationUs);
    const int64_t end = MovieTimeToMicros(m, startTime) + MovieTimeToMicros(m, duration);
    m->segEndUs = std::clamp<int64_t>(end, m->segStartUs, m->durationUs);
  }
  m->anchorMovieUs = ClampUs(m, m->anchorMovieUs);
  StopMovieSound(m);
}

void GetMovieActiveSegment(Movie theMovie, TimeValue* startTime, TimeValue* duration) {
  MovieRecord* m = Valid(theMovie);
  if (startTime) *startTime = m ? MicrosToMovieTime(m, m->segStartUs) : 0;
  // Subtracts the converted ends rather than converting the difference, so that start plus
  // duration equals the converted end. At scale 600, 1500 to 3334 microseconds reads as 0 to 2,
  // duration 2; the difference alone would give 1.
  if (duration) *duration = m ? MicrosToMovieTime(m, m->segEndUs) - MicrosToMovieTime(m, m->segStartUs) : 0;
}

TimeValue GetMovieTime(Movie theMovie, TimeRecord* currentTime) {
  MovieRecord* m = Valid(theMovie);
  const TimeValue t = m ? MicrosToMovieTime(m, MovieTimeNowUs(m)) : 0;
  if (currentTime) *currentTime = TimeRecord{t, m ? m->scale : 0};
  return t;
}

void SetMovieTimeValue(Movie theMovie, TimeValue newtime) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return;
  // Used here for its fresh clock stamp; the movie time it stores is replaced on the next line.
  ReanchorMovie(m);
  m->anchorMovieUs = ClampUs(m, MovieTimeToMicros(m, std::max<TimeValue>(newtime, 0)));
  StopMovieSound(m);
}

Fixed GetMovieRate(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  return m ? m->rate : 0;
}

void SetMovieRate(Movie theMovie, Fixed rate) {
  if (MovieRecord* m = Valid(theMovie)) SetRateNow(m, rate);
}

Fixed GetMoviePreferredRate(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  return m ? m->preferredRate : 0;
}

void SetMoviePreferredRate(Movie theMovie, Fixed rate) {
  if (MovieRecord* m = Valid(theMovie)) m->preferredRate = rate;
}

void StartMovie(Movie theMovie) {
  if (MovieRecord* m = Valid(theMovie)) SetRateNow(m, m->preferredRate);
}

void StopMovie(Movie theMovie) {
  if (MovieRecord* m = Valid(theMovie)) SetRateNow(m, 0);
}

void SetMovieActive(Movie theMovie, Boolean active) {
  MovieRecord* m = Valid(theMovie);
  if (!m || m->active == (active != 0)) return;
  // Time counts only while active, so this must precede the switch: on turning off it saves what
  // was played, and on turning on it restamps the clock so that the idle time is not added.
  ReanchorMovie(m);
  m->active = active != 0;
  if (m->active) m->needsDraw = true;
  else StopMovieSound(m);
}

Boolean GetMovieActive(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  return m && m->active;
}

ShortFixed GetMovieVolume(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  return m ? m->volume : 0;
}

void SetMovieVolume(Movie theMovie, ShortFixed volume) {
  MovieRecord* m = Valid(theMovie);
  if (!m || m->volume == volume) return;
  m->volume = volume;
  // What was handed over carries the old volume.
  StopMovieSound(m);
}

OSErr LoadMovieIntoRam(Movie theMovie, TimeValue time, TimeValue duration, SInt32 flags) {
  (void)time;
  (void)duration;
  MovieRecord* m = Valid(theMovie);
  if (!m) return invalidMovie;
  OSErr err = noErr;
  // Either release flag wins over keepInRam. The memory copy is dropped only once the tracks are
  // open on the file again.
  if (flags & (unkeepInRam | flushFromRam)) {
    if (m->ram) err = Reopen(m, m->file);
    if (err == noErr) m->ram.reset();
  } else if (!m->ram) {
    // The whole file: a segment's samples may lie anywhere in it.
    std::shared_ptr<const MovieSource> ram;
    err = LoadMovieSourceIntoMemory(*m->file, &ram);
    if (err == noErr) err = Reopen(m, ram);
    if (err == noErr) m->ram = std::move(ram);
  }
  SetMoviesError(err);
  return err;
}

OSErr UpdateMovie(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return invalidMovie;
  m->needsDraw = true;
  return noErr;
}

OSErr PrerollMovie(Movie theMovie, TimeValue time, Fixed rate) {
  (void)rate;
  MovieRecord* m = Valid(theMovie);
  if (!m) return invalidMovie;
  // Decodes without moving the movie's clock; a task for another time will look for its own frame.
  const OSErr err = m->video->ShowFrameAt(ClampUs(m, MovieTimeToMicros(m, std::max<TimeValue>(time, 0))));
  SetMoviesError(err);
  return err;
}

Boolean IsMovieDone(Movie theMovie) {
  MovieRecord* m = Valid(theMovie);
  if (!m) return false;
  const int64_t now = MovieTimeNowUs(m);
  // A stopped movie is tested as if it played forwards, so rate 0 at the segment's start is not
  // done unless the segment is empty.
  return m->rate < 0 ? now <= m->segStartUs : now >= m->segEndUs;
}

void MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse) {
  (void)maxMilliSecToUse;  // a frame is decoded whole
  if (theMovie) {
    if (MovieRecord* m = Valid(theMovie)) Task(m);
    return;
  }
  // Clears an older error so that it is not taken for one from this round. Task sets the error
  // only on failure, and the first one seen is what the caller gets, even if later movies fail
  // too.
  SetMoviesError(noErr);
  OSErr first = noErr;
  const std::vector<MovieRecord*> all = Movies();
  for (MovieRecord* m : all) {
    Task(m);
    if (first == noErr) first = g_lastError;
  }
  SetMoviesError(first);
}
