// The movie player's status machine on the four-second movie and the
// virtual clock: every status against every request, repeats, backwards
// play, pausing and resuming, the looping pause, and the stretch of movie
// time each processing reports.
#include <functional>

#include "MoviePlayerTestSupport.h"

namespace {

using namespace movie_test;

// Runs prepared movies through starts, pauses, loops and ends, and checks the status, the loop
// counter and the reported times after each. The virtual clock moves only in the steps of Run, so
// an end or a loop point is met at an exact millisecond. Requests change the status at once, while
// reaching an end is noticed only by the processing after a step. At normal speed a millisecond of
// clock is one unit of movie time, so the numbers in the tests can be added up directly.
constexpr uint32_t kStatusRed = 0xFF0000, kStatusBlue = 0x0000FF;

class MovieStatus : public MoviePlayerTest {
 protected:
  static eMovieRunningStatus Status(MMovieStr* r) {
    // The starting value is itself a valid status, so the return code is checked to tell a real
    // answer from a failed call.
    eMovieRunningStatus s = MOVIE_IS_NOT_STARTED;
    EXPECT_EQ(Movie_GetStatus(r, &s), 0);
    return s;
  }
  static SInt32 Counter(MMovieStr* r) {
    SInt32 n = 0;
    Movie_GetLoopCounter(r, &n);
    return n;
  }
};

TEST_F(MovieStatus, EveryStatusAgainstEveryRequest) {
  using Op = std::function<void(MMovieStr*)>;
  const Op start = [](MMovieStr* r) { Movie_Start(r); };
  const Op pause = [](MMovieStr* r) { Movie_Pause(r); };
  const Op loop = [](MMovieStr* r) { Movie_LoopingPause(r, 500); };
  const Op endLoop = [](MMovieStr* r) { Movie_StopLoopingPause(r); };
  const Op stop = [](MMovieStr* r) { Movie_Stop(r); };
  const Op done = [](MMovieStr* r) { Movie_SetDone(r); };
  const Op reset = [](MMovieStr* r) { Movie_Reset(r); };
  // How to reach each status from a prepared movie.
  const struct {
    eMovieRunningStatus status;
    std::vector<Op> path;
  } from[] = {
      {MOVIE_IS_NOT_STARTED, {}},
      {MOVIE_IS_RUNNING, {start}},
      {MOVIE_IS_LOOPING_ON_PAUSE, {start, loop}},
      {MOVIE_IS_STOPPED, {start, pause}},
      {MOVIE_IS_STOPPED_WHILE_LOOPING_ON_PAUSE, {start, loop, stop}},
      {MOVIE_IS_FINISHED, {start, done}},
  };
  constexpr auto N = MOVIE_IS_NOT_STARTED, R = MOVIE_IS_RUNNING, L = MOVIE_IS_LOOPING_ON_PAUSE,
                 S = MOVIE_IS_STOPPED, SL = MOVIE_IS_STOPPED_WHILE_LOOPING_ON_PAUSE, F = MOVIE_IS_FINISHED;
  const std::vector<Op> ops = {start, pause, loop, endLoop, stop, done, reset};
  // Only a reset leaves the finished status. A start after a stop within a looping pause goes back
  // to looping, not to running, and a second start is needed to leave the loop.
  const eMovieRunningStatus expected[6][7] = {
      // start pause loop endLoop stop done reset
      {R, N, N, N, N, F, N},     // not started
      {R, S, L, R, S, F, N},     // running
      {R, L, L, R, SL, F, N},    // looping pause
      {R, S, S, S, S, F, N},     // stopped
      {L, SL, SL, SL, SL, F, N}, // stopped while looping
      {F, F, F, F, F, F, N},     // finished
  };
  for (size_t row = 0; row < 6; ++row) {
    for (size_t col = 0; col < ops.size(); ++col) {
      // A new movie for each of the 42 pairs, so that no request sees what an earlier one left
      // behind.
      MMovieStr& r = Record();
      Prepare(&r);
      for (const Op& step : from[row].path) step(&r);
      ASSERT_EQ(Status(&r), from[row].status);
      ops[col](&r);
      EXPECT_EQ(Status(&r), expected[row][col]) << "from " << from[row].status << " request " << col;
      // A reset changes only the status; the start that follows sets the rest.
      if (col != 6) {
        // The movie underneath is active just while running or looping.
        EXPECT_EQ(GetMovieActive(r.MvMovie), expected[row][col] == R || expected[row][col] == L)
            << "from " << from[row].status << " request " << col;
      }
      Movie_Close(&r);
    }
  }
}

TEST_F(MovieStatus, RepeatTwoPlaysTwiceThenFinishes) {
  MMovieStr& r = Record();
  r.repeat = 2;
  Prepare(&r);
  ASSERT_EQ(Movie_Start(&r), 0);
  EXPECT_EQ(r.progress, 1);
  // The counter holds the rounds still to play, the current one included: 2 at the start, 1 after
  // four seconds, 0 at the end.
  EXPECT_EQ(Counter(&r), 2);
  Run(&r, 4000);
  EXPECT_EQ(Counter(&r), 1);
  EXPECT_EQ(Now(&r), 0) << "back to the start";
  Run(&r, 1500);
  EXPECT_EQ(At(160, 120), kStatusRed);
  // 1500 + 2490 puts the second round at 3990, one step short of the end, so the next 10 ms must
  // finish it.
  Run(&r, 2490);
  EXPECT_EQ(Status(&r), MOVIE_IS_RUNNING);
  EXPECT_EQ(At(160, 120), kStatusBlue);
  Run(&r, 10);
  EXPECT_EQ(Status(&r), MOVIE_IS_FINISHED) << "at eight seconds";
  EXPECT_EQ(Counter(&r), 0);
  Movie_Process(&r, 0);
  EXPECT_EQ(r.progress, 0);
  // The call reports success although nothing changes.
  EXPECT_EQ(Movie_Start(&r), 0);
  EXPECT_EQ(Status(&r), MOVIE_IS_FINISHED) << "a finished movie stays finished";
}

TEST_F(MovieStatus, RepeatForEverNeverFinishes) {
  MMovieStr& r = Record();
  r.repeat = -1;
  Prepare(&r);
  Movie_Start(&r);
  // Five full rounds of four seconds; the counter stays at -1 and is not counted down.
  Run(&r, 20000, 50);
  EXPECT_EQ(Status(&r), MOVIE_IS_RUNNING);
  EXPECT_EQ(Counter(&r), -1);
}

TEST_F(MovieStatus, NegativeRateStartsBlueAtTheEndAndLoopsBackToIt) {
  MMovieStr& r = Record();
  r.rate_user = -0x10000;
  r.repeat = 2;
  Prepare(&r);
  EXPECT_EQ(r.rate_run, -0x10000);
  Movie_Start(&r);
  EXPECT_EQ(Now(&r), 4000);
  EXPECT_EQ(r.slotTimeBefore, 4000);
  EXPECT_EQ(r.slotTimeAfter, 4000);
  Run(&r, 10);
  EXPECT_EQ(At(160, 120), kStatusBlue);
  // The start already reported 4000, so the first stretch begins one below it and ends at 4000 -
  // 10.
  EXPECT_EQ(r.slotTimeBefore, 3999) << "backwards the stretch runs down";
  EXPECT_EQ(r.slotTimeAfter, 3990);
  // 2500 ms in all, which backwards from 4000 is 1500, in the red part.
  Run(&r, 2490);
  EXPECT_EQ(At(160, 120), kStatusRed);
  // Reaches 0, where a backwards round ends, so the counter drops and play jumps to 4000.
  Run(&r, 1500);
  EXPECT_EQ(Counter(&r), 1);
  EXPECT_EQ(Now(&r), 4000) << "the loop point is the end";
  Run(&r, 4000);
  EXPECT_EQ(Status(&r), MOVIE_IS_FINISHED);
}

TEST_F(MovieStatus, EachProcessingReportsTheStretchThatWentBy) {
  MMovieStr& r = Record();
  Prepare(&r);
  Movie_Start(&r);
  Run(&r, 10);
  EXPECT_EQ(r.progress, 1);
  // A stretch begins one past the last reported time, so neighbours never overlap: 1 to 10, then
  // 11 to 35. This lets an event at a given time be matched once.
  EXPECT_EQ(r.slotTimeBefore, 1);
  EXPECT_EQ(r.slotTimeAfter, 10);
  Run(&r, 25, 25);
  EXPECT_EQ(r.slotTimeBefore, 11);
  EXPECT_EQ(r.slotTimeAfter, 35);
  Movie_Process(&r, 0);  // no time passed
  // Only the progress mark tells that nothing new went by, since the old stretch is left in place.
  EXPECT_EQ(r.progress, 0);
  EXPECT_EQ(r.slotTimeBefore, 11);
  EXPECT_EQ(r.slotTimeAfter, 35);
}

TEST_F(MovieStatus, PausingResumesWhereItStoppedAndResetStartsOver) {
  MMovieStr& r = Record();
  r.repeat = 3;
  Prepare(&r);
  Movie_Start(&r);
  // One round of 4000 and 1000 of the second, so two of the three rounds are left.
  Run(&r, 5000);
  EXPECT_EQ(Counter(&r), 2);
  EXPECT_EQ(Movie_Pause(&r), 0);
  const TimeValue paused = Now(&r);
  EXPECT_EQ(paused, 1000);
  Run(&r, 3000);
  EXPECT_EQ(Now(&r), paused);
  EXPECT_EQ(Movie_SetCrntTime(&r, 2500), 0) << "a paused movie takes a time";
  EXPECT_EQ(Movie_Start(&r), 0);
  EXPECT_EQ(Counter(&r), 2) << "the count goes on";
  Run(&r, 500);
  EXPECT_EQ(Now(&r), 3000);

  // The reset alone does not move the movie; the start after it goes back to 0 and refills the
  // counter, unlike the start after a pause.
  Movie_Reset(&r);
  Movie_Start(&r);
  EXPECT_EQ(Now(&r), 0);
  EXPECT_EQ(Counter(&r), 3);
}

TEST_F(MovieStatus, LoopingPauseHoldsAHalfSecondWindow) {
  MMovieStr& r = Record();
  Prepare(&r);
  Movie_Start(&r);
  Run(&r, 3000);
  ASSERT_EQ(Now(&r), 3000);
  EXPECT_EQ(Movie_LoopingPause(&r, 500), 0);
  TimeValue start = 0, end = 0;
  Movie_GetRunStart(&r, &start);
  Movie_GetRunEnd(&r, &end);
  EXPECT_EQ(start, 3000);
  EXPECT_EQ(end, 3500);
  TimeValue lowest = 4000, highest = 0;
  // 3000 ms, enough for six passes through the 500 ms window.
  for (int k = 0; k < 300; ++k) {
    Run(&r, 10);
    lowest = std::min(lowest, Now(&r));
    highest = std::max(highest, r.slotTimeAfter);  // the processing at the end jumps back
  }
  EXPECT_EQ(lowest, 3000);
  EXPECT_EQ(highest, 3500);
  EXPECT_EQ(Status(&r), MOVIE_IS_LOOPING_ON_PAUSE);
  EXPECT_EQ(Counter(&r), 1) << "the window loops without counting";
  EXPECT_EQ(Movie_SetCrntTime(&r, 3200), 1) << "no time is taken in a looping pause";

  EXPECT_EQ(Movie_Start(&r), 0);
  EXPECT_EQ(Status(&r), MOVIE_IS_RUNNING);
  // Leaving the looping pause opens the run's end again, from 3500 to that of the selection.
  Movie_GetRunEnd(&r, &end);
  EXPECT_EQ(end, 4000);
}

TEST_F(MovieStatus, LoopingPauseWindowsStayInTheSelection) {
  // A negative delta puts the window before the current time, and either side is cut to the
  // selection: 3800 + 500 stops at 4000, and 1200 - 500 = 700 is raised to 1000.
  const struct {
    SInt32 from, to;
    int at;
    TimeValue delta, start, end;
  } cases[] = {
      {0, 0, 3000, -500, 2500, 3000},
      {0, 0, 3800, 500, 3800, 4000},
      {1000, 3000, 1200, -500, 1000, 1200},
  };
  for (const auto& c : cases) {
    MMovieStr& r = Record();
    r.stime_user = c.from;
    r.etime_user = c.to;
    Prepare(&r);
    Movie_Start(&r);
    // Play begins at the selection's start, so reaching 1200 from 1000 takes only 200 ms.
    Run(&r, c.at - c.from);
    ASSERT_EQ(Now(&r), c.at);
    Movie_LoopingPause(&r, c.delta);
    EXPECT_EQ(r.stime_run, c.start) << c.at << " " << c.delta;
    EXPECT_EQ(r.etime_run, c.end) << c.at << " " << c.delta;
    Movie_Close(&r);
  }
}

TEST_F(MovieStatus, SetupAndCurrentTimeStayInTheSelection) {
  MMovieStr& r = Record();
  r.stime_user = 1000;
  r.etime_user = 3000;
  Prepare(&r);
  Movie_Start(&r);
  EXPECT_EQ(Now(&r), 1000);
  // One unit outside either end is refused, and the time is not pulled to the nearest end.
  for (TimeValue bad : {999, 3001}) EXPECT_EQ(Movie_SetCrntTime(&r, bad), 1) << bad;
  EXPECT_EQ(Movie_SetCrntTime(&r, 2500), 0);
  EXPECT_EQ(Now(&r), 2500);
  // Setup goes back to the selection's start, 1000, and not to the movie's.
  EXPECT_EQ(Movie_Setup(&r), 0);
  EXPECT_EQ(Now(&r), 1000);
  TimeValue s = 0, e = 0;
  Movie_GetSelectionStart(&r, &s);
  Movie_GetSelectionEnd(&r, &e);
  EXPECT_EQ(s, 1000);
  EXPECT_EQ(e, 3000);
}

}  // namespace
