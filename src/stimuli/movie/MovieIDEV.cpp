// The movie module as input device "Movie": the conditions "Done" (a
// movie finished) and "At" (a movie passed a movie time) as masks with
// the actions waiting on them, and the poll that tests them and advances
// every queued movie, at most once a millisecond.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundations/files/FieldScan.h"
#include "foundations/messages/Messages.h"
#include "foundations/system/TimeReference.h"
#include "platform/memory/Memory.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/EventLookup.h"
#include "stimuli/movie/MovieDevice.h"
#include "stimuli/screen/window/ExperimentWindow.h"

using namespace movie_module;

namespace {

constexpr const char* kConditionError = "Movie condition error";
constexpr size_t kMaxConditionLength = 299;

template <typename... Args>
void ConditionError(const char* format, Args... args) {
  MovieError(kConditionError, 0, MovieText(format, args...).c_str(), true);
}

// A reference of -1, which IMakeMaskProc returns on failure, gives null here like an index past
// the end, so callers can pass on whatever reference they were given. The result points at the
// stored mask, and changes through it stay.
tMovieMask* Mask(SInt32 index) {
  if (!MovieMaskList || index < 0 || index >= MovieMaskList->count) return nullptr;
  return static_cast<tMovieMask*>(GetFromList(MovieMaskList, static_cast<SInt16>(index)));
}

// The mask records hold the pointers to their action lists, so those lists go first. The mask list
// must exist: its count is read without a test.
void KillMasks() {
  for (SInt16 i = 0; i < MovieMaskList->count; ++i)
    if (tMovieMask* mask = Mask(i); mask->actions) KillList(mask->actions);
  KillList(MovieMaskList);
  MovieMaskList = nullptr;
}

// Whether the stretch of movie time of `m`'s latest processing passed `t`.
bool PassedTime(const MMovieStr& m, SInt32 t) {
  if (m.runningStatus != MOVIE_IS_RUNNING && m.runningStatus != MOVIE_IS_LOOPING_ON_PAUSE &&
      m.runningStatus != MOVIE_IS_FINISHED)
    return false;
  // The 64-bit copies let the smallest 32-bit value be negated without overflow.
  SInt64 b = m.slotTimeBefore, a = m.slotTimeAfter, s = m.stime_run, e = m.etime_run, time = t;
  // A movie running backward is mirrored around zero so that one forward test serves both
  // directions. Going from 5000 down to 4000 with t = 4500 becomes -5000 <= -4500 <= -4000, a
  // match.
  if (m.rate_run < 0) {
    b = -b;
    a = -a;
    s = -s;
    e = -e;
    time = -time;
  }
  if (b <= time && time <= a) return true;
  // An end before its beginning means the movie wrapped round, so the stretch is two pieces: from
  // the start of the run to `a`, and from `b` to its end. With a run of 0 to 10000, b = 9900 and a
  // = 50, the times 20 and 9950 match and 5000 does not.
  return a < b && ((s <= time && time <= a) || (b <= time && time <= e));
}

// A finished movie matches "Done" for as long as it keeps that status; the `progress` test in
// IPollProc is what limits it to one report.
bool Matches(const tMovieMask& mask, const MMovieStr& m) {
  if (mask.type == on_MOVIE_DONE) return m.runningStatus == MOVIE_IS_FINISHED;
  return PassedTime(m, mask.data.time);
}

// Hands every action of mask `index` to the run-time. The mask is fetched
// again after each, since an action may change the lists.
void RunMaskActions(SInt32 index) {
  for (SInt16 k = 0;; ++k) {
    tMovieMask* mask = Mask(index);
    if (!mask || !mask->actions || k >= mask->actions->count) return;
    // The list element is itself a reference, copied out before the call because the action may
    // change the list it came from.
    const Ptr action = *static_cast<Ptr*>(GetFromList(mask->actions, k));
    DoIDEVMaskAction(action, static_cast<SInt32>(GetMillisecs()));
  }
}

}  // namespace

SInt16 IConnectProc(Ptr, Handle* dataTemplate, Ptr* dataBuffer, SInt16* numFieldsToPrint) {
  // A list left from an earlier connection is reported and then freed with its action lists, so
  // the new one does not leak it.
  if (MovieMaskList) {
    AssertFailure("!MovieMaskList", __LINE__, __FILE__);
    KillMasks();
  }
  MovieMaskList = InitZYMList(static_cast<SInt16>(sizeof(tMovieMask)), structure, 3);
  if (MovieMaskList) MovieMaskList->compare = CompareMovieMasks;
  if (dataTemplate) *dataTemplate = nullptr;
  if (dataBuffer) *dataBuffer = nullptr;
  if (numFieldsToPrint) *numFieldsToPrint = 0;
  // Forgetting the last poll lets the first one after a connection run whatever the clock says.
  polled = false;
  lastPollTime = 0;
  return 1;
}

SInt16 IDisconnectProc() {
  if (!MovieMaskList) {
    AssertFailure("MovieMaskList", __LINE__, __FILE__);
    return 0;
  }
  KillMasks();
  return 0;
}

// The masks are made at connection and freed at disconnection, which leaves nothing to do here or
// in ICloseProc.
SInt16 IInitProc() { return 1; }
SInt16 ICloseProc() { return 1; }
void IFlushProc() {}

SInt16 ISuspendProc() {
  // The elements stay in the queue while their movies are stopped, and that is how IResumeProc
  // knows which movies to start again.
  for (MovieQElem* e = QHead; e; e = e->next) Movie_Stop(MovieStim(e->refNum));
  if (LMGetMemErr() != noErr) AssertFailure("!LMGetMemErr()", __LINE__, __FILE__);
  return 1;
}

SInt16 IResumeProc() {
  for (MovieQElem* e = QHead; e; e = e->next) Movie_Start(MovieStim(e->refNum));
  if (LMGetMemErr() != noErr) AssertFailure("!LMGetMemErr()", __LINE__, __FILE__);
  return 1;
}

SInt32 IMakeMaskProc(const char* string, Ptr) {
  const size_t length = string ? std::strlen(string) : 0;
  if (length < 1 || length > kMaxConditionLength) {
    ConditionError("NULL or too long condition string");
    return -1;
  }
  // TokenParse takes writable text, so it gets a copy and the caller's string stays as it was for
  // the report below.
  std::string copy(string);
  char *type = nullptr, *movie = nullptr, *time = nullptr;
  TokenParse(copy.data(), "SSS", &type, &movie, &time);
  if (!type || !type[0]) {
    ConditionError("Missing condition type:\n'%.20s...'", string);
    return -1;
  }

  tMovieMask mask{};
  // A condition that names no movie means the one of its own event. The event is not known yet, so
  // IAddMaskActionProc fills in the number.
  if (!movie || !movie[0] || std::strcmp(movie, "THISMOVIE") == 0) {
    mask.refTo = REF_IS_AUTO_REF;
  } else {
    const SInt16 found = getMovieByTag(movieStimList, movie);
    if (found >= 0) {
      mask.refTo = found;
    } else if (std::strlen(movie) > static_cast<size_t>(kMovieTagLength)) {
      ConditionError("Movie tag too long (max is %d chars) to be a tag: '%s'", int{kMovieTagLength}, movie);
      return -1;
    } else {
      // The movie may be allocated after this condition is read, so the tag is kept and IPollProc
      // goes on looking for it.
      std::snprintf(mask.movieTag, sizeof mask.movieTag, "%s", movie);
      mask.refTo = REF_TO_BE_INITED;
    }
  }
  const char* movieText = movie ? movie : "NULL";
  if (std::strcmp(type, "Done") == 0) {
    mask.type = on_MOVIE_DONE;
  } else if (std::strcmp(type, "At") == 0) {
    mask.type = on_MOVIE_AT_TIME;
    if (!time || GetTimeFromString(time, &mask.data.time, ",:") != 0) {
      ConditionError("%s time data (movie tag '%s'): %s", time ? "Bad" : "Missing", movieText, time ? time : "NULL");
      return -1;
    }
  } else {
    // The type is compared with case, so "done" ends up here.
    ConditionError("Unknown condition type (movie tag '%s'): %s", movieText, type);
    return -1;
  }

  mask.actions = InitZYMList(static_cast<SInt16>(sizeof(Ptr)), structure, 3);
  if (!MovieMaskList) return -1;
  const SInt16 before = MovieMaskList->count;
  // Masks waiting for their own event's movie look alike yet may end up with different movies, so
  // they are added without the duplicate check. Other equal conditions share one mask and its
  // actions.
  const SInt16 index = AddToZYMList(MovieMaskList, &mask, mask.refTo == REF_IS_AUTO_REF ? 0 : 1);
  // An unchanged count means that the record was not stored, so nothing else would ever free its
  // new action list.
  if (index >= 0 && MovieMaskList->count == before && mask.actions) KillList(mask.actions);
  return index;
}

void IAddMaskActionProc(SInt32 maskRef, Ptr actionRef, SInt16 event) {
  tMovieMask* mask = Mask(maskRef);
  if (!mask) return;
  // The first action added fixes the movie: the event must belong to this module, and its stimulus
  // number replaces the placeholder. Later additions to the same mask skip this step.
  if (mask->refTo == REF_IS_AUTO_REF) {
    const SInt16 trial = GetCurTrialNum();
    const SInt32 type = GetIMSEventType(trial, event);
    if (type < 0 || ODEVtypeToQORX(static_cast<SInt16>(type)) != kMovieModuleID) {
      MovieError("Movie error on CONDITION set", 0, "Movie AUTO REFERENCING TAG used with wrong event type", true);
      return;
    }
    const SInt32 stim = GetIMSEventStim(trial, event);
    mask = Mask(maskRef);
    mask->refTo = static_cast<SInt16>(stim);
  }
  if (!mask->actions) return;
  const SInt16 before = mask->actions->count;
  AddToZYMList(mask->actions, &actionRef, 1);
  // A duplicate leaves the count as it was, just as a failed addition does, so both are reported.
  if (Mask(maskRef)->actions->count == before)
    MovieError("Movie error", 0, "Failed to add action to a movie stimulus", true);
}

// The mask stays even when its last action goes, because mask references are indexes and removing
// one would shift those after it.
void IDelMaskActionProc(SInt32 maskRef, Ptr actionRef) {
  tMovieMask* mask = Mask(maskRef);
  if (!mask || !mask->actions) return;
  const SInt16 at = IsInList(mask->actions, &actionRef);
  if (at >= 0) RemoveListItem(mask->actions, at);
}

// The masks are tested before the movies advance, so they see what the previous poll's processing
// did. A movie that finishes during this poll therefore sets off its "Done" actions at the next
// one.
SInt16 IPollProc() {
  const double now = GetTimeReference(2);
  // Past midnight the reading is smaller, and time has passed.
  if (polled && now >= lastPollTime && now - lastPollTime < 1.0) return 0;
  SInt16 result = 0;
  if (MovieMaskList) {
    for (SInt16 i = 0; i < MovieMaskList->count; ++i) {
      tMovieMask* mask = Mask(i);
      if (mask->refTo == REF_TO_BE_INITED) {
        const SInt16 found = getMovieByTag(movieStimList, mask->movieTag);
        if (found >= 0) mask->refTo = found;
      }
      // A mask whose tag is still unknown holds a negative number, for which MovieStim gives null,
      // so it is passed over.
      MMovieStr* m = MovieStim(mask->refTo);
      if (!m || !m->MvMovie || !m->progress || !Matches(*mask, *m)) continue;
      if (m->dur) *m->dur = static_cast<SInt32>(GetMillisecs());
      // Neither `mask` nor `m` is used after this call, since the actions may have changed the
      // lists they point into.
      RunMaskActions(i);
      result = 1;
    }
  }
  // Each report is taken once: a finished movie is not processed again,
  // and would otherwise match at every poll.
  if (movieStimList)
    for (SInt16 i = 0; i < movieStimList->count; ++i) MovieStim(i)->progress = 0;

  PortSwitch port(ExperimentWindow.window);
  for (MovieQElem* e = QHead; e; e = e->next) {
    MMovieStr* m = MovieStim(e->refNum);
    // A finished movie stays queued without being processed until OClearProc or OCloseProc takes
    // it out.
    if (m && m->runningStatus != MOVIE_IS_FINISHED) Movie_Process(m, 0);
  }
  // The reading from the start of the poll is kept, so the time spent in actions and movies counts
  // toward the next millisecond.
  lastPollTime = now;
  polled = true;
  return result;
}

char* IGetDataStringProc(Ptr, const char*) {
  // The caller gets a writable pointer, so the buffer is static and its terminator is set again at
  // each call.
  static char empty[1] = {0};
  empty[0] = 0;
  return empty;
}
