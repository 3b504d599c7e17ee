// The movie service: movie files, movies, their place in a port, the
// active segment, rate, volume and time, and the task call that draws the
// frame due and hands the sound track to the audio side.
//
// A movie's clock is the platform's microsecond counter (virtual in tests)
// times the movie's rate; it runs only while the movie is active and its
// rate is not 0, and it stops at the ends of the active segment (the rate
// is kept, so setting the time back plays on). Rates are 16.16 fixed point
// (0x10000 is normal speed, negative plays backwards), volumes 8.8 (0x100
// is full volume, 0 or less is silent).
//
// Only QuickTime files are read, and only through a descriptor this layer
// opened on a regular file: a name is never taken as a URL and a movie can
// reach no other file or protocol. A file that cannot be parsed, or that
// has no video, gives no movie; damage found while playing keeps the last
// good frame and sets the error (and the sticky error).
//
// Calls set the last error (`GetMoviesError`); the first error since it
// was cleared stays as the sticky error. Everything runs on the main thread.
#pragma once

#include "platform/base/Types.h"
#include "platform/files/FileSpec.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"

using TimeValue = SInt32;
using TimeScale = SInt32;
using ShortFixed = SInt16;  // 8.8 fixed point

struct MovieRecord;
using Movie = MovieRecord*;
struct MovieControllerRecord;
using MovieController = MovieControllerRecord*;

struct TimeRecord {
  SInt64 value;
  TimeScale scale;
};

enum : OSErr {
  invalidMovie = -2010,               // not a movie of this service
  movieToolboxUninitialized = -2020,  // EnterMovies was not called
  noMovieFound = -2048,               // the file holds no movie with video
  badImageDescription = -2001,        // no decoder for the video
  codecErr = -8960,                   // a frame or a sound would not decode
  dataNotOpenForRead = -2042,         // the movie file is not open
  endOfDataReached = -2046,           // the media ends before the movie does
};

// NewMovieFromFile flags.
enum : SInt16 { newMovieActive = 1 << 0 };
// LoadMovieIntoRam flags.
enum : SInt32 {
  keepInRam = 1 << 0,
  unkeepInRam = 1 << 1,
  flushFromRam = 1 << 2,
  loadForwardTrackEdits = 1 << 3,
  loadBackwardTrackEdits = 1 << 4,
};
// NewMovieController flags.
enum : SInt32 { mcTopLeftMovie = 1 << 0 };

// The service's life. Calls that make movies need EnterMovies first.
OSErr EnterMovies();
void ExitMovies();

OSErr GetMoviesError();
OSErr GetMoviesStickyError();
void ClearMoviesStickyError();

// Opens the designated file for reading into a reference number. fnfErr
// and the like for a missing file, notAFileErr for one that is not a
// regular file; only reading is offered (wrPermErr for other permissions).
OSErr OpenMovieFile(const FSSpec* fileSpec, SInt16* resRefNum, SInt8 permission);
OSErr CloseMovieFile(SInt16 resRefNum);

// Makes the movie of an open movie file. `resId`, `resName` and
// `dataRefWasChanged` may be null; the movie keeps its own access to the
// file, so the file may be closed afterwards. The movie starts with time
// scale 600, its whole duration as active segment, rate 0, preferred rate
// and volume at normal, and its natural box at (0, 0).
OSErr NewMovieFromFile(Movie* theMovie, SInt16 resRefNum, SInt16* resId, StringPtr resName,
                       SInt16 newMovieFlags, Boolean* dataRefWasChanged);
void DisposeMovie(Movie theMovie);

// Place: the box in the port's local coordinates; the frame is scaled to it.
void GetMovieBox(Movie theMovie, Rect* boxRect);
void SetMovieBox(Movie theMovie, const Rect* boxRect);
void SetMovieGWorld(Movie theMovie, CGrafPtr port, GDHandle gdh);
void GetMovieGWorld(Movie theMovie, CGrafPtr* port, GDHandle* gdh);

// A controller that keeps the movie and a rectangle; it draws nothing of
// its own. With mcTopLeftMovie the movie keeps its natural size at the
// rectangle's top-left, else it fills the rectangle.
MovieController NewMovieController(Movie theMovie, const Rect* movieRect, SInt32 someFlags);
void DisposeMovieController(MovieController mc);

// Time.
TimeScale GetMovieTimeScale(Movie theMovie);
void SetMovieTimeScale(Movie theMovie, TimeScale timeScale);
TimeValue GetMovieDuration(Movie theMovie);
// A start of -1 makes the whole movie active again.
void SetMovieActiveSegment(Movie theMovie, TimeValue startTime, TimeValue duration);
void GetMovieActiveSegment(Movie theMovie, TimeValue* startTime, TimeValue* duration);
TimeValue GetMovieTime(Movie theMovie, TimeRecord* currentTime);
void SetMovieTimeValue(Movie theMovie, TimeValue newtime);

// Rate. StartMovie plays at the preferred rate, StopMovie sets the rate to 0.
Fixed GetMovieRate(Movie theMovie);
void SetMovieRate(Movie theMovie, Fixed rate);
Fixed GetMoviePreferredRate(Movie theMovie);
void SetMoviePreferredRate(Movie theMovie, Fixed rate);
void StartMovie(Movie theMovie);
void StopMovie(Movie theMovie);

// An inactive movie neither advances nor draws nor sounds.
void SetMovieActive(Movie theMovie, Boolean active);
Boolean GetMovieActive(Movie theMovie);

ShortFixed GetMovieVolume(Movie theMovie);
void SetMovieVolume(Movie theMovie, ShortFixed volume);

// Reads the whole file into memory, so playing reads no disk; memFullErr
// when it is too large. unkeepInRam and flushFromRam go back to the file.
OSErr LoadMovieIntoRam(Movie theMovie, TimeValue time, TimeValue duration, SInt32 flags);
// The frame is drawn again at the next task.
OSErr UpdateMovie(Movie theMovie);
// Decodes the frame at `time`, so that the first task draws at once.
OSErr PrerollMovie(Movie theMovie, TimeValue time, Fixed rate);
// Whether the movie's time stands at the end of its active segment in its
// direction of play.
Boolean IsMovieDone(Movie theMovie);

// Services one movie, or every movie for null: draws the frame due when it
// changed (or after UpdateMovie) into the movie's port at its box, flushes
// that box to the screen, and hands the sound due to the sound sink.
void MoviesTask(Movie theMovie, SInt32 maxMilliSecToUse);
