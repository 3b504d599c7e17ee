// The splash: without the movie a stop alert and the start goes on; a short
// movie made at test time plays to its end in the splash on the virtual
// clock while start-up events are served; messages redraw the splash;
// closing clears the message hook.
#include <cstdlib>

#include "AboutTestSupport.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/movies/Movies.h"
#include "shell/about/IntroMovie.h"
#include "shell/events/AppleEvents.h"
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
  // The movie's place: "Resources" beside the application's folder.
  std::string MoviePath() const { return root + "/Resources/Mentova Startup Movie.mov"; }
  // One second of red at 10 frames a second.
  bool MakeMovie(const std::string& codec = "qtrle") {
    std::filesystem::create_directories(root + "/Resources");
    const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i color=c=red:s=64x48:r=10:d=1 -c:v " + codec +
                            " -f mov '" + MoviePath() + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
  }
};

// The alert: one OK button, the stop icon, the title and the text.
void ExpectMovieAlert(const AlertLook& alert) {
  EXPECT_TRUE(alert.up);
  EXPECT_EQ(alert.buttons, 1);
  EXPECT_EQ(alert.icons, 1);
  EXPECT_EQ(alert.items, 4);
}

TEST_F(SplashTest, WithoutTheMovieAStopAlertShowsAndTheStartGoesOn) {
  AlertLook alert;
  AtTick look(TickCount() + 2, [&] {
    alert = LookAtFrontAlert();
    SavePng("splash-no-movie");
    input.PressKey(kReturnKey, 0, TickCount() + 1);
  });
  OpenSplash();
  ExpectMovieAlert(alert);
  ASSERT_NE(splash, nullptr);
  // Treated as a movie that ended: the window hides, the splash stays open.
  EXPECT_FALSE(IsWindowVisible(GetDialogWindow(splash)));
  EXPECT_EQ(WindowProcs(GetDialogWindow(splash)), nullptr);  // never registered
  EXPECT_NE(MsgPrintEndHook, nullptr);
}

TEST_F(SplashTest, ADamagedMovieTakesTheSameRoad) {
  std::filesystem::create_directories(root + "/Resources");
  WriteFile(MoviePath(), std::string("\0\0\0\x20" "ftypqt  broken", 18) + std::string(200, 'x'));
  AlertLook alert;
  AtTick look(TickCount() + 2, [&] {
    alert = LookAtFrontAlert();
    input.PressKey(kReturnKey, 0, TickCount() + 1);
  });
  OpenSplash();
  ExpectMovieAlert(alert);
  EXPECT_NE(splash, nullptr);
}

// The movie plays to its end in the splash, start-up events are served
// meanwhile (a document that cannot be found is reported), the message
// redraws the splash, and the window hides at the end.
TEST_F(SplashTest, TheMoviePlaysToItsEndWhileStartUpEventsAreServed) {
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
  bool reported = false;
  for (const CapturedMessage& m : messages.all())
    reported = reported || m.text.find("Missing Script") != std::string::npos;
  EXPECT_TRUE(reported);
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

TEST_F(SplashTest, TheMovieIsLookedForBesideTheApplicationsFolderNotTheCurrentOne) {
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
