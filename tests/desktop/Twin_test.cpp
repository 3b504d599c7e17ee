// The desktop at the end of start-up, as the X server shows it, against
// its headless twin: the program started in this process on the headless
// back end, the same way the end-to-end tests start it. The menu bar's
// titles and the desktop's pattern are the same pixels in both.
#include "shell/endtoend/EndToEndFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "DesktopTest.h"
#include "Shots.h"

namespace desktop {
namespace {

struct DesktopTwin : EndToEnd {};

// The left of the menu bar, where the start-up titles stand, and a patch
// of the desktop: neither depends on the screen's size.
constexpr ScreenRect kTitles{0, 0, 400, kMenuBarHeight};
constexpr ScreenRect kPatch{64, 64, 64, 64};

Image FromHeadless(const ScreenImage& screen, const ScreenRect& r) {
  Image out;
  out.left = r.left;
  out.top = r.top;
  out.width = r.width;
  out.height = r.height;
  for (int y = r.top; y < r.top + r.height; ++y)
    for (int x = r.left; x < r.left + r.width; ++x) out.pixels.push_back(screen.At(x, y) & 0xFFFFFF);
  return out;
}

TEST_F(DesktopTwin, StartupDesktopEqualsTheHeadlessOne) {
  PostLaunchEvent({});
  for (int i = 0; i < 50 && startingUp; ++i) RealMainEvent(1, 0, 1);
  ASSERT_FALSE(startingUp) << "the headless start-up did not end";
  const ScreenImage headless = ReadScreenImage();
  ASSERT_GE(headless.width, kTitles.width);
  const Image headlessTitles = FromHeadless(headless, kTitles), headlessPatch = FromHeadless(headless, kPatch);

  // The real program under an X server of its own.
  char base[] = "/tmp/mentova-twin-XXXXXX";
  ASSERT_NE(::mkdtemp(base), nullptr);
  const std::string folder = base;
  for (const char* sub : {"/home", "/config", "/tmp", "/run", "/server"}) ::mkdir((folder + sub).c_str(), 0700);
  XServer server;
  std::string error;
  ASSERT_TRUE(server.StartXvfb(folder + "/server", &error)) << error;
  {
    XSession x;
    ASSERT_TRUE(x.Open(server.Display(), &error)) << error;
    ChildProcess program;
    ASSERT_TRUE(program.Start({std::string(MENTOVA_BUILD_DIR) + "/app/mentova"},
                              ProgramEnvironment(folder, server.Display()), folder + "/home", folder + "/program.log",
                              &error))
        << error;
    // Start-up has ended once the titles stand and the splash has gone.
    const ScreenRect centre{x.Width() / 2 - 20, x.Height() / 2 - 52, 40, 40};
    const bool started = WaitUntil(
        [&] { return IsDesktopPattern(x.Grab(centre)) && x.Grab(kTitles) == headlessTitles; },
        std::chrono::seconds(30));
    const Image titles = x.Grab(kTitles), patch = x.Grab(kPatch);
    EXPECT_TRUE(WritePng(titles, ShotFolder() + "/x-titles.png"));
    EXPECT_TRUE(WritePng(headlessTitles, ShotFolder() + "/headless-titles.png"));
    EXPECT_TRUE(started) << "the menu bar's titles differ from the headless ones; the program's output:\n"
                         << program.Output();
    EXPECT_TRUE(patch == headlessPatch) << "the desktop's pattern differs from the headless one";
    program.Stop();
  }
  server.Stop();
  std::error_code ec;
  if (!HasFailure()) std::filesystem::remove_all(folder, ec);
}

}  // namespace
}  // namespace desktop
