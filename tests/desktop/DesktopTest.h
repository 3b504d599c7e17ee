// The fixture of every desktop test: an X server of its own, the built
// program started under it with a fresh home and configuration folder, and
// a session that acts on the server as a person would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "XServer.h"
#include "XSession.h"

namespace desktop {

// A menu title as drawn: its text's first and last columns.
struct TitleSpan {
  int left, right;
  int Middle() const { return (left + right) / 2; }
};

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The program under test: MENTOVA_DESKTOP_PROGRAM, else the build's own.
  static std::string ProgramPath();
  // Starts the program with `args` (documents, switches) from the test's
  // folder; false (with a failure added) when it cannot start.
  bool StartProgram(const std::vector<std::string>& args = {});
  // Waits for the program's window to be mapped; its time since the start.
  bool WaitForWindow(int64_t* micros = nullptr);
  // The program's output so far, for failure messages.
  std::string Output() const { return program_.Output(); }

  // Saves the whole screen as the next numbered shot.
  void Shot(const std::string& name);
  void Shot(const std::string& name, const Image& image);

  // The titles drawn in the menu bar, left to right.
  std::vector<TitleSpan> MenuTitles() const;
  // Chooses item `item` of the menu under title `title` (0 is the logo
  // menu), or item `subItem` of that item's submenu, by pressing on the
  // title, moving down and letting go, as a person does.
  bool ChooseMenu(size_t title, int item, int subItem = 0);

  // Waits for a window (at least `minWidth` by `minHeight`) to stand over
  // the desktop below the menu bar and to stop changing; the box of what differs from `desktop` (a grab of
  // the whole screen before it opened), frame and shadow included.
  bool WaitForWindowOver(const Image& desktop, ScreenRect* box, std::chrono::milliseconds timeout,
                         int minWidth = 120, int minHeight = 60);
  // The box of the pixels below the menu bar that differ between two grabs
  // of the whole screen; empty when none do.
  static ScreenRect Changed(const Image& a, const Image& b);

  // Edit > Options > General…: waits for its dialog and gives the
  // top-left of its content (the dialog items' origin).
  bool OpenGeneralOptions(int* left, int* top);

  // Waits until `area` differs from `before`.
  bool WaitForChange(const Image& before, std::chrono::milliseconds timeout);
  // Waits until `area` no longer changes over `quiet`; returns its pixels.
  Image WaitForStill(ScreenRect area, std::chrono::milliseconds quiet, std::chrono::milliseconds timeout);

  std::string folder_;  // the test's temporary folder
  std::string home_;
  XServer server_;
  XSession x_;
  ChildProcess program_;
  int64_t startedAt_ = 0;  // monotonic microseconds at the start command
  int shots_ = 0;
  bool twoHeads_ = false;  // set before SetUp for an Xorg with two heads
  std::string skipReason_;
};

// The menu bar's fixed layout (platform/menus): the bar's height and each
// item's.
constexpr int kMenuBarHeight = 20;
constexpr int kMenuItemHeight = 16;
// The General Options dialog's content (resources/dialogs/options.r).
constexpr int kOptionsWidth = 480, kOptionsHeight = 410;

// The program's environment for a test's `folder` (home, configuration,
// runtime and temporary folders under it) on X display `display`.
std::vector<std::string> ProgramEnvironment(const std::string& folder, const std::string& display);

// The desktop's pattern: black and white pixels, half each.
bool IsDesktopPattern(const Image& image);
// The menu bar: white, its bottom line black (titles aside).
bool IsMenuBar(const Image& bar);
// True when most of `image` is the colour `rgb`.
bool MostlyColour(const Image& image, uint32_t rgb, double share = 0.9);
// True when `all` (a grab of the whole screen) is the white experiment
// screen, not the desktop come back, with more than `minInk` black pixels
// in `line`: both read from one grab, as the desktop may return between two.
bool InkOnWhiteScreen(const Image& all, const ScreenRect& line, size_t minInk);
// Writes `text` to `path` with CR line ends, as the program's text files are.
void WriteMacText(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);

}  // namespace desktop
