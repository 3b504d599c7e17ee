// The movie module as output device: connection and the experiment
// window, allocation of movie stimuli from their events' attributes,
// loading (opening and preparing), playing and clearing, and the run queue
// of playing movies that the input device's poll advances.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundations/lists/StringUtils.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/timer/Timer.h"
#include "stimuli/movie/MovieDevice.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"

using namespace movie_module;

namespace {

constexpr const char* kMovieError = "Movie Error";
// The run-time's duration code of a self-terminating event.
constexpr SInt32 kSelfTerminatingDuration = -7;
// OConnectProc hands this array's address to the run-time, so it has to be writable and outlive
// that call.
char kDefaultDuration[] = "SELF_TERMINATE";

void Report(const char* text) { MovieError(kMovieError, 0, text, true); }

template <typename... Args>
void Reportf(const char* format, Args... args) {
  Report(MovieText(format, args...).c_str());
}

// One attribute's text into `buffer`; false when the attribute is absent.
bool Attribute(Ptr attribs, const char* name, char* buffer) {
  // The name is copied into a writable buffer for get_attribs, and `buffer` is emptied first so
  // that an absent attribute leaves an empty text. The caller must supply room for the longest
  // value.
  char lookFor[64];
  std::snprintf(lookFor, sizeof lookFor, "%s", name);
  buffer[0] = 0;
  return get_attribs(attribs, 0, lookFor, buffer) != 0;
}

// A whole decimal number, blanks around it allowed.
bool WholeNumber(const char* text, long long* value) {
  // "50 " gives 50, while "50%" and "1.5" are refused for the text left over. A number too large
  // for the type comes back as its limit, which the callers' range checks then reject.
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *value = v;
  return true;
}

// A record without a file name has index -1 and gives an empty text, so the result can go straight
// into a report.
const char* FileNameOf(const MMovieStr& m) {
  if (!strings || m.fileName < 0 || m.fileName >= strings->count) return "";
  return static_cast<const char*>(GetFromList(strings, m.fileName));
}

// The file name kept in `strings`, its designation in the record.
bool TakeFileName(MMovieStr* m, const char* name, OSErr (*parse)(FileRec*, const char*)) {
  // The name is stored before it is parsed, so a name that cannot be resolved still stays in
  // `strings`. The caller chooses the parser.
  m->fileName = AddToZYMList(strings, name, 1);
  if (parse(&m->fileRec, name) == noErr) return true;
  Reportf("Unable to find Movie file \"%s\".", name);
  return false;
}

// The attributes of Algorithms 3 into `m`; false after a report.
bool ReadMovieAttributes(Ptr attribs, MMovieStr* m) {
  char buffer[1024];
  // The file name is needed for the reports below, so TakeFileName must have filled in `fileName`
  // before this runs.
  const char* file = FileNameOf(*m);
  long long n = 0;
  if (Attribute(attribs, "Volume", buffer)) {
    if (!WholeNumber(buffer, &n) || n < 0 || n > 100) {
      Report("Movie volumes must be a value between 0 and 100.");
      return false;
    }
    m->volume_user = static_cast<SInt16>(n);
  }
  if (Attribute(attribs, "flags", buffer)) {
    // The flags are searched for as parts of the text, without regard to case, so one attribute
    // can carry several: "scale_x, scale_y" sets both. Preloading is on by default and can only be
    // turned off here.
    if (stristr(buffer, "PLAY_FROM_DISK")) m->flags.preload = 0;
    if (stristr(buffer, "SCALE_X")) m->flags.scale_x = 1;
    if (stristr(buffer, "SCALE_Y")) m->flags.scale_y = 1;
  }
  // An empty tag counts as none, so several movies may go without one.
  if (Attribute(attribs, "MovieTag", buffer) && buffer[0]) {
    if (std::strlen(buffer) > static_cast<size_t>(kMovieTagLength)) {
      Reportf("Movie tag '%s' exceeds %d characters length\nMovie file: %s", buffer, int{kMovieTagLength}, file);
      return false;
    }
    std::memcpy(m->tag, buffer, std::strlen(buffer) + 1);
  }
  if (Attribute(attribs, "Repeat", buffer)) {
    // -1 passes although it is no count of plays; Movie_Length answers 0 for it, as such a movie
    // has no length to calculate.
    if (!WholeNumber(buffer, &n) || n < -1 || n == 0 || n > INT32_MAX) {
      Reportf("Movie repeat = '%s' error: must be >= -1 and != 0Movie (%s) file: %s", buffer, m->tag, file);
      return false;
    }
    m->repeat = static_cast<SInt32>(n);
  }
  if (Attribute(attribs, "MovieRate", buffer)) {
    if (!WholeNumber(buffer, &n) || n < INT32_MIN || n > INT32_MAX) {
      Reportf("Movie rate = '%s' error\nMovie (%s) file: %s", buffer, m->tag, file);
      return false;
    }
    // A rate of 0 is accepted and has the same effect as leaving the attribute out: Movie_Reset
    // then takes the movie's own rate.
    m->rate_user = static_cast<SInt32>(n);
  }
  if (Attribute(attribs, "FromTime", buffer) && buffer[0]) {
    if (GetTimeFromString(buffer, &m->stime_user, ",:") != 0) {
      Reportf("Movie 'From time' specification [%s] is not correct\nBad format time string\nMovie (%s) file: %s",
              buffer, m->tag, file);
      return false;
    }
  }
  if (Attribute(attribs, "ToTime", buffer) && buffer[0]) {
    // The end is checked against the start, so "FromTime" has to be read first. From 2000 an end
    // of 1500 is refused and 2000 is accepted; without a start the limit is 0.
    if (GetTimeFromString(buffer, &m->etime_user, ",:") != 0 || m->etime_user < m->stime_user) {
      Reportf("Movie 'To time' specification [%s] is not correct\nBad format time string or it must be 'empty' or "
              "greater than %ld msecs\nMovie (%s) file: %s",
              buffer, static_cast<long>(m->stime_user), m->tag, file);
      return false;
    }
  }
  m->stimPort = GetStimPortFromScript(attribs, "Port");
  return true;
}

// Erases the movie's box in the window's background colour.
void EraseMovie(MMovieStr* m) {
  if (!ExperimentWindow.window) return;
  PortSwitch port(ExperimentWindow.window);
  MyRGBBackColor(&ExperimentWindow.backColor);
  // The box is the one Movie_Play worked out when it centred or scaled the movie, so the erased
  // area follows the scale flags.
  EraseRect(&m->MvBounds);
  RefreshPort();
}

void CloseAllMovies() {
  if (!movieStimList) return;
  for (SInt16 i = 0; i < movieStimList->count; ++i) {
    Movie_Stop(MovieStim(i));
    Movie_Close(MovieStim(i));
  }
}

}  // namespace

SInt16 OConnectProc(SInt16, void* params, SInt32) {
  auto* p = static_cast<OConnectParams*>(params);
  // Lists that already exist are kept, and with them the reference numbers given out before.
  if (!movieStimList) {
    movieStimList = InitZYMList(static_cast<SInt16>(sizeof(MMovieStr)), structure, 10);
    // Without this function the list could not tell when two events have the same stimulus, and
    // they would not share a record.
    if (movieStimList) movieStimList->compare = CompareMovieStims;
  }
  if (!strings) strings = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 10);
  p->handles_own_dur = 0;
  SetupExpWindow(p->exp_attribs);
  p->default_dur = kDefaultDuration;
  // The queued movies are advanced by the input device's poll, so this device needs it even when
  // the experiment has no movie conditions.
  ConnectIDEV("Movie", WARN);
  // A missing movie service is reported, but the connection still succeeds; the window and the
  // lists are in place by then.
  if (Movie_Init() != 0) MovieError("QtODEV Error", 0, "QuickTime(v2.0+) is not installed", false);
  QHead = nullptr;
  return 1;
}

SInt16 ODisconnectProc(SInt16, void*, SInt32) {
  ShutDownExpWindow();
  // No movie stays open once its record is gone.
  CloseAllMovies();
  if (movieStimList) KillList(movieStimList);
  if (strings) KillList(strings);
  movieStimList = strings = nullptr;
  // Just the head is dropped here; the elements belong to the compiled experiment's zone.
  QHead = nullptr;
  return 1;
}

SInt16 OInitProc(SInt16, void*, SInt32) {
  InitExpWindow(1);
  return 1;
}

// The answer is 1 even after a report. What tells success apart is `refNum`, which is set at the
// very end and stays untouched on each early return.
SInt16 AllocateODEVStimulus(SInt16, void* params, SInt32) {
  auto* p = static_cast<OAllocParams*>(params);
  MMovieStr m = DefaultMovieStim();
  if (p->count > 1) {
    Report("A movie event has too many stimuli.");
    return 1;
  }
  if (p->count < 1) {
    Report("A movie event must have a stimulus.");
    return 1;
  }
  const char* value = get_stim_value(p->values, 0);
  // A missing value becomes an empty name, so the string is never built from null.
  const std::string name = value ? value : "";
  if (!TakeFileName(&m, name.c_str(), StrToFileRec)) return 1;
  if (!ReadMovieAttributes(p->attribs, &m)) return 1;
  // An event equal to an earlier one in every compared field shares its
  // record, tag included; only another stimulus may not take a used tag.
  const SInt16 holder = getMovieByTag(movieStimList, m.tag);
  // If one event plays clip A with tag "x", an identical event passes this test, while an event
  // with clip B and tag "x" is refused.
  if (holder >= 0 && CompareMovieStims(&m, MovieStim(holder)) != 0) {
    Reportf("Movie tag '%s' already assigned\nSolution: choose different or leave null\nMovie file: %s", m.tag,
            name.c_str());
    return 1;
  }
  p->refNum = AddToZYMList(movieStimList, &m, 1);
  return 1;
}

SInt16 ONewStimOldAttribsProc(SInt16, void* params, SInt32) {
  auto* p = static_cast<ONewStimOldAttribsParams*>(params);
  const SInt16 count = p->content ? p->content->count : 0;
  if (count > 1) {
    Report("A movie event has too many stimuli.");
    return 1;
  }
  if (count < 1) {
    Report("No movie specified for movie event.");
    return 1;
  }
  MMovieStr m = DefaultMovieStim();
  // The new stimulus takes over port, volume and flags. Tag, selection, repeat and rate stay at
  // their defaults; a copied tag would then belong to two movies. An unknown `refNum` leaves the
  // defaults throughout.
  if (const MMovieStr* old = MovieStim(p->refNum)) {
    m.stimPort = old->stimPort;
    m.volume_user = old->volume_user;
    m.flags = old->flags;
  }
  const std::string name = static_cast<const char*>(GetFromList(p->content, 0));
  if (!TakeFileName(&m, name.c_str(), Str2FileRec)) return 1;
  // The old number is replaced by the new one, so the old record has to be read before this line.
  p->refNum = AddToZYMList(movieStimList, &m, 1);
  return 1;
}

SInt16 OSplitStimRefNumProc(SInt16, void* params, SInt32) {
  auto* p = static_cast<OSplitStimRefNumParams*>(params);
  const MMovieStr* m = MovieStim(p->refNum);
  // The text is cut to the caller's buffer size, and an unknown stimulus gives an empty string.
  if (p->string) std::snprintf(p->string, kStimStringSize, "%s", m ? FileNameOf(*m) : "");
  return 1;
}

SInt16 OLoadProc(SInt16, void* params, SInt32) {
  auto* p = static_cast<OLoadParams*>(params);
  MMovieStr* m = MovieStim(p->refNum);
  if (!m) return 1;
  // Events may share a record, so a movie that is already open is not opened a second time.
  if (m->MvValid != 1) {
    const StimPortType* port = StimPort(m->stimPort >= 0 ? m->stimPort : GetDefaultPort());
    Str255 name;
    CopyCStringToPascal(m->fileRec.name, name);
    if (Movie_Open(name, m->fileRec.vRefNum, m->fileRec.parID, m) != 1) {
      MovieError(kMovieError, 0, "Can't open movie file", false);
      return 1;
    }
    // Without a usable port the movie is centred in the whole window.
    const Rect r = port ? port->rect : ExperimentWindow.localCoords;
    if (Movie_Play(m, ExperimentWindow.window, &r, m->flags.scale_x, m->flags.scale_y) != 0) {
      MovieError(kMovieError, 0,
                 "Can't play movie file.  The movie is probably to big to fit in memory. Try setting the "
                 "\"Play_from_disk\" flag.",
                 false);
      return 1;
    }
  }
  // This stands outside the block above so that each event sharing the movie gets its duration. A
  // selection of 0 to 5000 played twice at its own rate gives 10000 ms; other durations are left
  // alone.
  if (p->dur && *p->dur == kSelfTerminatingDuration && m->MvMovie) *p->dur = Movie_Length(m);
  return 1;
}

SInt16 OUnloadProc(SInt16, void* params, SInt32) {
  MMovieStr* m = MovieStim(static_cast<OUnloadParams*>(params)->refNum);
  Movie_Stop(m);
  // Closing clears `MvValid`, so a later OLoadProc opens the file again.
  Movie_Close(m);
  return 1;
}

void OPlayProc(OPlayParams* params) {
  MMovieStr* m = MovieStim(params->refNum);
  if (m) {
    // The reset comes first because it sets rate and volume and puts the status back to not
    // started, which a movie that has finished before needs.
    Movie_Reset(m);
    Movie_Start(m);
  }
  // The clock is read after the start, so the onset does not precede it. It is written for an
  // unknown stimulus too.
  if (params->onset) *params->onset = static_cast<SInt32>(GetMillisecs());
  if (!m) return;
  // The record keeps the address, and IPollProc writes the time there when a condition on this
  // movie matches, so it must stay valid until then.
  m->dur = params->actual_duration;
  // A movie already queued keeps its one element: a second would process
  // it twice a poll, and the second step would see no time pass.
  if (!m->qElem) PushMovieQElem(static_cast<SInt16>(params->refNum));
}

void OClearProc(OClearParams* params) {
  MMovieStr* m = MovieStim(params->refNum);
  if (m) {
    if (m->qElem) RemoveMovieQElem(m->qElem);
    // The element has just been freed. Clearing the pointer lets the next OPlayProc queue the
    // movie again.
    m->qElem = nullptr;
    Movie_SetDone(m);
    EraseMovie(m);
  }
  if (params->time) *params->time = static_cast<SInt32>(GetMillisecs());
}

// Each open movie is put at the start of its selection here, since the reset in OPlayProc sets
// rate, volume and status but not the position.
SInt16 OTrialStartProc(SInt16, void*, SInt32) {
  if (!movieStimList) return 1;
  for (SInt16 i = 0; i < movieStimList->count; ++i)
    if (MovieStim(i)->MvValid == 1) Movie_Setup(MovieStim(i));
  return 1;
}

SInt16 OCloseProc(SInt16, void*, SInt32) {
  // RemoveMovieQElem moves the head on to the next element, which is what ends this loop. The
  // record is looked up first, as the element's number is gone once it is freed.
  while (QHead) {
    MovieQElem* elem = QHead;
    MMovieStr* m = MovieStim(elem->refNum);
    Movie_Stop(m);
    RemoveMovieQElem(elem);
    if (m) {
      m->qElem = nullptr;
      PortSwitch port(ExperimentWindow.window);
      MyRGBBackColor(&ExperimentWindow.backColor);
      Movie_Close(m);
    }
  }
  if (LMGetMemErr() != noErr) AssertFailure("!LMGetMemErr()", __LINE__, __FILE__);
  Movie_Term();
  CloseExpWindow();
  return 1;
}

void PushMovieQElem(SInt16 refNum) {
  auto* elem = reinterpret_cast<MovieQElem*>(IMSMalloc(static_cast<SInt32>(sizeof(MovieQElem))));
  MMovieStr* m = MovieStim(refNum);
  if (!elem || !m) return;
  elem->refNum = refNum;
  elem->prev = nullptr;
  // New elements go in front: pushing 3 and then 5 gives the order 5, 3.
  elem->next = QHead;
  if (QHead) QHead->prev = elem;
  QHead = elem;
  // The back pointer marks the movie as queued, which OPlayProc tests, and lets OClearProc remove
  // the element without a search.
  m->qElem = elem;
}

// The record's `qElem` is not touched here, so the caller must clear it or it would point at freed
// memory.
void RemoveMovieQElem(MovieQElem* elem) {
  if (!elem) return;
  // An element with no predecessor should be the head; the comparison keeps one that is not from
  // replacing it.
  if (elem->prev) elem->prev->next = elem->next;
  else if (QHead == elem) QHead = elem->next;
  if (elem->next) elem->next->prev = elem->prev;
  IMSFree(elem);
}
