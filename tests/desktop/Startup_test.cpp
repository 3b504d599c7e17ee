// Start-up as a person sees it: the desktop, the menu bar and the splash
// drawn as soon as the window maps, the splash gone and the menus in the
// bar when start-up ends, and nothing presented while nothing changes.
#include <filesystem>
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopStartup : public DesktopTest {};

// The splash stands at the screen's centre; its picture is neither the
// desktop's black and white nor black.
bool SplashShown(const Image& centre) {
  const size_t n = centre.pixels.size();
  return n > 0 && (centre.Count(0) + centre.Count(0xFFFFFF)) * 2 < n;
}

// The titles of the menu bar after start-up: the logo, File, Edit, Run,
// Utilities, Windows, Help.
constexpr size_t kStartupTitles = 7;

TEST_F(DesktopStartup, DesktopMenuBarAndSplashDrawnAtOnce) {
  ASSERT_TRUE(StartProgram());
  int64_t mapped = 0;
  ASSERT_TRUE(WaitForWindow(&mapped));
  const ScreenRect bar{0, 0, x_.Width(), kMenuBarHeight};
  const ScreenRect corner{x_.Width() - 100, x_.Height() - 100, 64, 64};
  const ScreenRect centre{x_.Width() / 2 - 20, x_.Height() / 2 - 52, 40, 40};
  int64_t drawn = 0;
  const bool atOnce = WaitUntil(
      [&] {
        if (!IsDesktopPattern(x_.Grab(corner)) || !IsMenuBar(x_.Grab(bar)) || !SplashShown(x_.Grab(centre)))
          return false;
        drawn = MonotonicMicros() - startedAt_;
        return true;
      },
      std::chrono::milliseconds(1000));
  Shot("first-drawn");
  ASSERT_TRUE(atOnce) << "desktop, menu bar and splash NOT DRAWN 1 s after the window mapped (mapped "
                      << mapped / 1000 << " ms after the command); the program's output:\n"
                      << Output();
  std::printf("Window mapped %lld ms and desktop drawn %lld ms after the command.\n",
              static_cast<long long>(mapped / 1000), static_cast<long long>(drawn / 1000));
  RecordProperty("mapped_ms", static_cast<int>(mapped / 1000));
  RecordProperty("drawn_ms", static_cast<int>(drawn / 1000));

  // The end of start-up: the splash goes and the menus stand in the bar.
  const bool ended = WaitUntil(
      [&] { return IsDesktopPattern(x_.Grab(centre)) && MenuTitles().size() == kStartupTitles; },
      std::chrono::seconds(30));
  Shot("started");
  ASSERT_TRUE(ended) << "the splash stayed or the menu bar shows " << MenuTitles().size() << " titles";
  EXPECT_TRUE(IsDesktopPattern(x_.Grab({0, kMenuBarHeight, x_.Width(), x_.Height() - kMenuBarHeight})))
      << "something but the desktop is left below the menu bar";
  std::printf("Start-up ended %lld ms after the command.\n",
              static_cast<long long>((MonotonicMicros() - startedAt_) / 1000));

  // Nothing changes, so nothing is presented.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  PresentCounter presents(x_, x_.FindMapped("Mentova"));
  ASSERT_TRUE(presents.Ok()) << "the X server has no DAMAGE extension";
  const int idle = presents.CountFor(std::chrono::seconds(2));
  std::printf("Presents while idle: %.1f a second.\n", idle / 2.0);
  RecordProperty("idle_presents_per_second", idle / 2);
  EXPECT_EQ(idle, 0) << "the program presents while nothing changes";
}

// A message that start-up puts up before the splash (here: the settings
// file is damaged) waits for the person, so the window shows it drawn
// then; start-up goes on once it is answered.
TEST_F(DesktopStartup, MessageBeforeTheSplashIsShownAndAnswered) {
  const std::string settings = folder_ + "/config/Mentova";
  std::filesystem::create_directories(settings);
  WriteMacText(settings + "/Mentova Settings", "not a settings file");
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitForWindow());
  const ScreenRect bar{0, 0, x_.Width(), kMenuBarHeight};
  const ScreenRect corner{x_.Width() - 100, x_.Height() - 100, 64, 64};
  const ScreenRect below{0, kMenuBarHeight, x_.Width(), x_.Height() - kMenuBarHeight};
  const bool shown = WaitUntil(
      [&] { return IsDesktopPattern(x_.Grab(corner)) && IsMenuBar(x_.Grab(bar)) && !IsDesktopPattern(x_.Grab(below)); },
      std::chrono::milliseconds(1000));
  Shot("message");
  ASSERT_TRUE(shown) << "no message drawn over the desktop 1 s after the window mapped; the program's output:\n"
                     << Output();
  x_.Tap("Return");
  const bool ended = WaitUntil([&] { return MenuTitles().size() == kStartupTitles; }, std::chrono::seconds(30));
  Shot("started");
  ASSERT_TRUE(ended) << "start-up did not go on after the message; the program's output:\n" << Output();
}

}  // namespace
}  // namespace desktop
