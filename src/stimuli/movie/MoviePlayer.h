// The movie player: one movie stimulus's movie, opened from its file,
// placed in the experiment window, restricted to a selection in
// milliseconds, and run by a status machine that counts repeats, loops
// over its run window and can hold the movie in a short loop (the looping
// pause). It has no thread or timer: the movie device calls Movie_Process
// for every running movie at each poll, and that call advances the movie
// and records the stretch of movie time that went by.
//
// Every movie time here is in milliseconds (the player sets the movie's
// time scale to 1000). Results: -1 for a NULL record or one without an
// open movie unless said otherwise; requests that do not fit the status or
// the ranges answer 1 and change nothing; the movie service's own errors
// are passed on as they are. The player shows no message: the movie device
// reports failed opens and preparations.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
#include "platform/movies/Movies.h"
#include "platform/windows/Window.h"

struct MovieQElem;  // the movie device's run queue element

enum eMovieRunningStatus : SInt32 {
  MOVIE_IS_NOT_STARTED = 0,
  MOVIE_IS_RUNNING = 1,
  MOVIE_IS_LOOPING_ON_PAUSE = 2,
  MOVIE_IS_STOPPED = 3,
  MOVIE_IS_STOPPED_WHILE_LOOPING_ON_PAUSE = 4,
  MOVIE_IS_FINISHED = 5,
};

struct MMovieFlags {
  unsigned preload : 1;  // load the selection into memory when preparing
  unsigned scale_x : 1;  // stretch to the port's width
  unsigned scale_y : 1;  // stretch to the port's height
};

// One movie stimulus, kept by value in the movie device's stimulus list:
// the player's fields first, then those the movie device reads and writes.
struct MMovieStr {
  SInt32 MvValid;  // 1 from the start of an open until the movie is closed
  WindowPtr MvWindow;
  Rect MvBounds;  // the movie's box in MvWindow after placement
  Movie MvMovie;
  MovieController MvController;
  SInt16 stimPort;     // stimulus port index, -1 when none was read
  SInt16 volume_user;  // 0 to 100, -1 when none
  SInt16 resRefNum;    // the open movie file
  SInt16 fileName;     // index in the movie device's string list, -1 when none
  FileRec fileRec;
  char tag[21];  // at most 20 characters, empty when none
  SInt32 stime_user, etime_user;  // the selection asked for; 0: the start, the end
  TimeValue stime, etime;          // the selection in effect
  TimeValue stime_run, etime_run;  // the selection, or the looping pause's window
  TimeValue slotTimeBefore, slotTimeAfter;  // movie time passed between the latest two processings
  SInt32 repeat;       // plays of the selection; -1 for ever
  SInt32 loopCounter;  // plays left in this run
  eMovieRunningStatus runningStatus;
  SInt32 rate_user;     // 16.16; 0: the movie's preferred rate
  SInt32 rate_default;  // the movie's preferred rate when prepared
  SInt32 rate_run;      // the rate in effect
  SInt16 progress;      // 1 when the latest processing saw the time change
  MMovieFlags flags;
  MovieQElem* qElem;
  SInt32* dur;  // where the device writes the time a condition matched
};

// The movie service, when its version is 2.0 or later: 0, else -1.
int Movie_Init();
void Movie_Term();

// Opens the movie file `FileName` (length-prefixed) in folder `parID` of
// volume `vRefNum` and makes its movie: 1 on success, else 0 with nothing
// left open.
SInt16 Movie_Open(ConstStr255Param FileName, SInt16 vRefNum, SInt32 parID, MMovieStr* movie);
// Disposes of the movie and closes its file; the tag stays, since trials
// share the record and look it up by its tag.
int Movie_Close(MMovieStr* movie);

// Prepares the movie in window `Wind` within `r` (centred, stretched by
// scale_x and scale_y), its selection, rate and volume; the movie
// service's sticky error, 0 when all went well.
SInt16 Movie_Play(MMovieStr* movie, WindowPtr Wind, const Rect* r, Boolean scale_x, Boolean scale_y);
// Rate and volume as asked, status not started.
int Movie_Reset(MMovieStr* movie);

// The status machine.
SInt16 Movie_Start(MMovieStr* movie);
SInt16 Movie_Pause(MMovieStr* movie);
SInt16 Movie_LoopingPause(MMovieStr* movie, TimeValue deltaTime);
SInt16 Movie_StopLoopingPause(MMovieStr* movie);
SInt16 Movie_Stop(MMovieStr* movie);
int Movie_SetDone(MMovieStr* movie);
// One processing step: the time passed, the loop and the finish, and the
// movie service's task while the run window's boundary is not reached.
void Movie_Process(MMovieStr* movie, SInt32 millisecs);

// Movie time back to the selection's start.
int Movie_Setup(MMovieStr* movie);
// The expected playing length in ms: the selection times the repeats,
// at the rate asked for.
SInt32 Movie_Length(MMovieStr* movie);

int Movie_SetCrntTime(MMovieStr* movie, TimeValue ct);
int Movie_GetCrntTime(MMovieStr* movie, TimeValue* ct);
int Movie_SetVolume(MMovieStr* movie, SInt16 vol);
int Movie_GetVolume(MMovieStr* movie, SInt16* vol);
int Movie_SetRate(MMovieStr* movie, SInt32 rate, Boolean keepDirection);
int Movie_GetCrntRate(MMovieStr* movie, SInt32* rate);

// Fields through the second argument (each may be NULL); 0.
int Movie_GetRunRate(MMovieStr* movie, SInt32* rate);
int Movie_GetRepeat(MMovieStr* movie, SInt32* repeat);
int Movie_GetLoopCounter(MMovieStr* movie, SInt32* counter);
int Movie_GetSelectionStart(MMovieStr* movie, TimeValue* t);
int Movie_GetSelectionEnd(MMovieStr* movie, TimeValue* t);
int Movie_GetRunStart(MMovieStr* movie, TimeValue* t);
int Movie_GetRunEnd(MMovieStr* movie, TimeValue* t);
int Movie_GetStatus(MMovieStr* movie, eMovieRunningStatus* status);
// Needs only a record, not an open movie.
int Movie_GetSlotTime(MMovieStr* movie, TimeValue* before, TimeValue* after);
