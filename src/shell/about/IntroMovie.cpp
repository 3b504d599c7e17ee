// The intro movie: finding and starting it, the event loop of its own that
// gives it time (high-level events wait in the queue meanwhile), and the
// LOG's note when there is no movie to play.
#include "shell/about/IntroMovie.h"

#include <cstdio>
#include <string>

#include "foundations/messages/Messages.h"
#include "platform/files/Files.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pictures/Picture.h"
#include "platform/movies/Movies.h"
#include "platform/resources/Resources.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"
#include "shell/about/AboutBox.h"
#include "shell/events/BackgroundTasks.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// The movie's path from the application's folder.
constexpr const char* kMoviePath = ":Resources:Mentova Startup Movie.mov";
const unsigned char kLabelPicture[] = "\x0D" "Mentova Label";

Movie introMovie = nullptr;
WindowPtr movieWindow = nullptr;
bool movieDone = true;

void DrawWindow(WindowRef window) {
  PortSwitch port(window);
  BeginUpdate(window);
  DialogPtr dial = GetDialogFromWindow(window);
  short type = 0;
  Handle h = nullptr;
  Rect box{};
  if (dial) GetDialogItem(dial, kAboutLabelItem, &type, &h, &box);
  if (box.left > 8191) OffsetRect(&box, -16384, 0);  // hidden on shallow screens; the label shows anyway
  PlaceAtCentre(&box);
  EraseRect(&box);
  auto pic = reinterpret_cast<PicHandle>(GetNamedResource('PICT', kLabelPicture));
  if (pic) DrawPicture(pic, &box);
  if (introMovie) UpdateMovie(introMovie);
  EndUpdate(window);
}

void DoEvent(EventRecord* event) {
  if (introMovie) MoviesTask(introMovie, 0);
  if (event->what == updateEvt && reinterpret_cast<WindowPtr>(event->message) == movieWindow)
    DrawWindow(movieWindow);
}

void EventLoop() {
  // High-level events stay queued: the start-up work that opened the
  // splash has not opened the files given at launch yet.
  constexpr EventMask kMovieEvents = everyEvent & ~highLevelEventMask;
  while (!movieDone) {
    EventRecord event{};
    WaitNextEvent(kMovieEvents, &event, 0, nullptr);
    DoEvent(&event);
    if (introMovie && IsMovieDone(introMovie)) movieDone = true;
    // With nothing to do, let a tick pass; a virtual clock moves then.
    if (!movieDone && event.what == nullEvent) WaitNextEvent(0, &event, 1, nullptr);
  }
  // The splash hides with its movie; without one it stays up until the
  // start-up work closes it.
  if (movieWindow && introMovie) HideWindow(movieWindow);
  if (introMovie) DisposeMovie(introMovie);
  introMovie = nullptr;
  movieWindow = nullptr;
}

// The LOG line about the missing movie, written once a LOG is open, and
// the background task that waits for that.
char missingNote[512] = "";
SInt32 noteTask = -1;

short WriteMissingNote(void*, void*) {
  if (!LogFP) return 1;
  log_entry(LogFP, missingNote);
  std::fflush(LogFP);
  return 0;
}

void NoMovie() {
  movieDone = true;
  BackgroundTask waiting = nullptr;
  if (noteTask >= 0 && GetBackgroundTaskInfo(noteTask, &waiting, nullptr, nullptr) && waiting == WriteMissingNote)
    return;  // the note waits already
  std::string path;
  if (GetFolderPOSIXPath(AppVRefNum, AppDirID, &path) == noErr)
    path += "/Resources/Mentova Startup Movie.mov";
  else
    path = kMoviePath;
  std::snprintf(missingNote, sizeof missingNote,
                "The intro movie \"%.400s\" is missing or does not play; the splash showed without it.", path.c_str());
  noteTask = AddBackgroundTask(WriteMissingNote, nullptr, nullptr, -1);
}

}  // namespace

OSErr GetFSSpecOfMovie(FSSpec* spec) {
  if (!spec) return paramErr;
  return MakeFSSpecFromPath(AppVRefNum, AppDirID, kMoviePath, spec);
}

void PlayIntroMovie(short* out_sMovieRef, DialogPtr dial) {
  introMovie = nullptr;
  movieWindow = dial ? GetDialogWindow(dial) : nullptr;
  movieDone = false;
  if (out_sMovieRef) *out_sMovieRef = 0;
  if (EnterMovies() != noErr) {
    movieDone = true;  // no movie service: no movie
    return;
  }
  FSSpec spec{};
  SInt16 ref = 0;
  OSErr err = GetFSSpecOfMovie(&spec);
  if (err == noErr) err = OpenMovieFile(&spec, &ref, fsRdPerm);
  if (err == noErr) {
    if (out_sMovieRef) *out_sMovieRef = ref;
    err = NewMovieFromFile(&introMovie, ref, nullptr, nullptr, newMovieActive, nullptr);
    CloseMovieFile(ref);
  }
  if (err != noErr || !introMovie || !movieWindow) {
    if (introMovie) DisposeMovie(introMovie);
    introMovie = nullptr;
    NoMovie();
    return;
  }
  Rect natural{};
  GetMovieBox(introMovie, &natural);
  OffsetRect(&natural, static_cast<short>(-natural.left), static_cast<short>(-natural.top));
  SetMovieBox(introMovie, &natural);
  SetMovieGWorld(introMovie, movieWindow, nullptr);
  ShowWindow(movieWindow);
  InvalRect(&movieWindow->portRect);
  DrawWindow(movieWindow);
  StartMovie(introMovie);
  if (GetMoviesError() != noErr) {
    DisposeMovie(introMovie);
    introMovie = nullptr;
    NoMovie();
  }
}

void StartPlayingMovie(DialogPtr dial) {
  short ref = 0;
  PlayIntroMovie(&ref, dial);
  // The splash is drawn: the program's window shows from here, also when
  // there is no movie and the start-up work goes on under the splash.
  RevealScreen();
  EventLoop();
}

void PlaceAtCentre(Rect* box) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (!box || !port) return;
  const Rect& all = port->portRect;
  const short w = static_cast<short>(box->right - box->left);
  const short h = static_cast<short>(box->bottom - box->top);
  const short left = static_cast<short>(all.left + (all.right - all.left - w) / 2);
  *box = Rect{static_cast<short>(all.bottom - h), left, all.bottom, static_cast<short>(left + w)};
}
