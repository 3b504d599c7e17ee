// The splash: without the movie it shows on its own and the LOG notes the
// missing movie once; a short movie made at test time plays to its end in
// the splash on the virtual clock while high-level events wait; messages
// redraw the splash; closing clears the message hook.
#include <cstdio>
#include <cstdlib>

#include "AboutTestSupport.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/movies/Movies.h"
#include "shell/about/IntroMovie.h"
#include "shell/events/AppleEvents.h"
#include "shell/events/BackgroundTasks.h"
#include "shell/startup/Startup.h"

namespace {

constexpr UInt8 kReturnKey = 36;

// What the front alert holds: its items' kinds (its texts are drawn, not
// kept as items).
struct AlertLook {
  bool up = false;
  int buttons = 0;
  int icons = 0;
  int items = 0;
};
AlertLook LookAtFrontAlert() {
  AlertLook look;
  DialogPtr dial = FrontWindow() ? GetDialogFromWindow(FrontWindow()) : nullptr;
  if (!dial || dial == splash) return look;
  look.up = true;
  look.items = CountDITL(dial);
  for (int16_t i = 1; i <= look.items; ++i) {
    short type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dial, i, &type, &h, &r);
    look.buttons += (type & ~itemDisable) == ctrlItem + btnCtrl;
    look.icons += (type & ~itemDisable) == iconItem;
  }
  return look;
}

}  // namespace

class SplashTest : public AboutTest {
 protected:
  void TearDown() override {
    ExitMovies();
    AboutTest::TearDown();
  }
  // The movie's place: "Resources" in the application's folder.
  std::string MoviePath() const { return appDir + "/Resources/Mentova Startup Movie.mov"; }
  // One second of red at 10 frames a second.
  bool MakeMovie(const std::string& codec = "qtrle") {
    std::filesystem::create_directories(appDir + "/Resources");
    const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=64x48:r=10:d=1 -c:v " + codec +
                            " -f mov '" + MoviePath() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
  }
};

// Without a movie that plays, the splash shows on its own, no alert stops
// the start, and the LOG gets one line about it once one is open.
TEST_F(SplashTest, WithoutAPlayingMovieTheSplashShowsAndTheLogNotesItOnce) {
  shell_test::ResetBackgroundTasks();
  const std::string damaged = std::string("\0\0\0\x20" "ftypqt  broken", 18) + std::string(200, 'x');
  for (const char* what : {"missing", "damaged"}) {
    SCOPED_TRACE(what);
    if (std::string(what) == "damaged") {
      std::filesystem::create_directories(appDir + "/Resources");
      WriteFile(MoviePath(), damaged);
    }
    messages.clear();
    OpenSplash();
    EXPECT_FALSE(LookAtFrontAlert().up);
    EXPECT_EQ(messages.count(), 0u);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDialogWindow(splash))) << "the splash stays up until the start-up work closes it";
    EXPECT_EQ(WindowProcs(GetDialogWindow(splash)), nullptr);  // never registered
    SavePng(std::string("splash-") + what + "-movie");
    CloseSplash(GetDialogWindow(splash));
  }
  // Before a LOG is open the note waits; then it is written, once.
  RunBackgroundTasks(1);
  const std::string logPath = root + "/test.log";
  LogFP = std::fopen(logPath.c_str(), "w+");
  ASSERT_NE(LogFP, nullptr);
  for (int pass = 0; pass < 3; ++pass) RunBackgroundTasks(1);
  std::fclose(LogFP);
  LogFP = nullptr;
  const std::string log = ReadFile(logPath);
  const size_t at = log.find("Mentova Startup Movie.mov");
  EXPECT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find("Mentova Startup Movie.mov", at + 1), std::string::npos) << "once: " << log;
  EXPECT_NE(log.find(appDir), std::string::npos) << "the path looked at: " << log;
  shell_test::ResetBackgroundTasks();
}

// The movie plays to its end in the splash, and the window hides at the
// end. High-level events wait meanwhile: the start-up work that opened the
// splash has not opened the files given at launch yet (a document that
// cannot be found is reported only when its event is handled).
TEST_F(SplashTest, TheMoviePlaysToItsEndWhileHighLevelEventsWait) {
  ASSERT_TRUE(MakeMovie()) << "ffmpeg makes the movie";
  InstallAEProcs();
  const short wasStarting = startingUp;
  startingUp = 0;
  PostLaunchEvent({root + "/nowhere/Missing Script"});
  // As the start-up event that opens the splash marks it first.
  s_bSplashIsShown = 1;
  const UInt32 start = TickCount();
  uint32_t midMovie = 0;
  bool visibleMidMovie = false;
  AtTick look(start + 30, [&] {
    ASSERT_NE(splash, nullptr);
    WindowPtr w = GetDialogWindow(splash);
    visibleMidMovie = IsWindowVisible(w);
    Point p{10, 10};
    SetPort(w);
    LocalToGlobal(&p);
    midMovie = ReadScreenImage().At(p.h, p.v);
    SavePng("splash-movie");
  });
  OpenSplash();
  startingUp = wasStarting;
  EXPECT_TRUE(visibleMidMovie);
  EXPECT_EQ(midMovie & 0xF0F0F0, 0xF00000u);
  EXPECT_GE(TickCount() - start, 60u);  // a second of movie
  EXPECT_LT(TickCount() - start, 90u);
  ASSERT_NE(splash, nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDialogWindow(splash)));
  auto reported = [&] {
    for (const CapturedMessage& m : messages.all())
      if (m.text.find("Missing Script") != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(reported()) << "not handled during the movie";
  EventRecord e{};
  ASSERT_TRUE(GetNextEvent(highLevelEventMask, &e)) << "still queued";
  AEProcessAppleEvent(&e);
  EXPECT_TRUE(reported());
}

TEST_F(SplashTest, AMessageRedrawsTheSplashAndClosingClearsTheHook) {
  AtTick look(TickCount() + 2, [&] { input.PressKey(kReturnKey, 0, TickCount() + 1); });
  OpenSplash();
  ASSERT_NE(splash, nullptr);
  WindowPtr w = GetDialogWindow(splash);
  SetPort(w);
  InvalRect(&w->portRect);
  ASSERT_FALSE(EmptyRgn(reinterpret_cast<WindowPeek>(w)->updateRgn));
  MsgPrint("Note", 0, "Something happened.", NORMAL_OPTIONS, nullptr);
  EXPECT_TRUE(EmptyRgn(reinterpret_cast<WindowPeek>(w)->updateRgn));
  EXPECT_NE(MsgPrintEndHook, nullptr);

  EXPECT_EQ(CloseSplash(w), 1);
  EXPECT_EQ(splash, nullptr);
  EXPECT_EQ(MsgPrintEndHook, nullptr);
  EXPECT_EQ(WatchCursorNesting(), 0);
}

TEST_F(SplashTest, TheMovieIsLookedForInTheApplicationsFolderNotTheCurrentOne) {
  ASSERT_TRUE(MakeMovie());
  // The current folder is elsewhere; the movie is still found.
  const std::string elsewhere = root + "/elsewhere";
  std::filesystem::create_directories(elsewhere);
  SInt16 vol = 0;
  SInt32 dir = 0;
  ASSERT_EQ(GetPOSIXFolderID(elsewhere, &vol, &dir), noErr);
  HSetVol(nullptr, vol, dir);
  FSSpec spec{};
  EXPECT_EQ(GetFSSpecOfMovie(&spec), noErr);
  std::string path;
  ASSERT_EQ(FSpGetPOSIXPath(&spec, &path), noErr);
  EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(MoviePath()));
}
