// The builder as a person reaches it: design mode switched on in the
// options dialog, Build > New Script making its file, and the experiment
// view drawn whole.
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopBuild : public DesktopTest {};

// The General Options dialog's "on" of Design mode and its OK button.
constexpr int kDesignOnLeft = 120, kDesignOnTop = 246, kDesignOnBottom = 264;
constexpr int kOkLeft = 390, kOkTop = 378, kOkRight = 466, kOkBottom = 398;
// The menu bar in design mode: the logo, File, Edit, Run, Utilities,
// Build, Windows, Help.
constexpr size_t kDesignTitles = 8, kBuildTitle = 5, kWindowsTitle = 6;

// True when no 16-pixel square of a grid over `box` shows the desktop.
bool DrawnWhole(const XSession& x, const ScreenRect& box) {
  for (int y = box.top + 24; y + 16 <= box.top + box.height - 4; y += 24)
    for (int v = box.left + 4; v + 16 <= box.left + box.width - 4; v += 24)
      if (IsDesktopPattern(x.Grab({v, y, 16, 16}))) return false;
  return true;
}

TEST_F(DesktopBuild, DesignModeNewScriptAndViewExperiment) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() == 7; }, std::chrono::seconds(30)));
  int left = 0, top = 0;
  ASSERT_TRUE(OpenGeneralOptions(&left, &top));
  // A click right as the dialog comes up goes to nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  x_.Click(left + kDesignOnLeft + 8, top + (kDesignOnTop + kDesignOnBottom) / 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x_.Click(left + (kOkLeft + kOkRight) / 2, top + (kOkTop + kOkBottom) / 2);
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() == kDesignTitles; }, std::chrono::seconds(10)))
      << "design mode brought no Build menu";
  x_.MoveTo(640, 900);
  const Image designDesktop =
      WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(400), std::chrono::seconds(10));
  Image shown = designDesktop;
  Shot("design-mode");

  // Build > New Script…: the experiment's name, then where its script goes.
  ASSERT_TRUE(ChooseMenu(kBuildTitle, 1));
  ScreenRect asked{};
  ASSERT_TRUE(WaitForWindowOver(shown, &asked, std::chrono::seconds(10))) << "no name is asked";
  shown = WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(400), std::chrono::seconds(10));
  Shot("name-asked");
  x_.Type("study");
  x_.Tap("Return");
  ASSERT_TRUE(WaitForChange(shown, std::chrono::seconds(10))) << "no save dialog";
  shown = WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(400), std::chrono::seconds(10));
  Shot("save-dialog");
  x_.Tap("Return");
  const std::string path = home_ + "/Documents/study Script";
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(path).rfind("#Mentova Script", 0) == 0; }, std::chrono::seconds(15)))
      << "Build > New Script made no file at " << path << "; the program's output:\n" << Output();
  // The new script's experiment view opens, drawn whole.
  ScreenRect view{};
  ASSERT_TRUE(WaitForWindowOver(designDesktop, &view, std::chrono::seconds(10), 300, 200)) << "no experiment view";
  Shot("experiment-view");
  EXPECT_TRUE(DrawnWhole(x_, view)) << "the experiment view is drawn only in part";
  // Windows > View Experiment brings it forward as it is.
  ASSERT_TRUE(ChooseMenu(kWindowsTitle, 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  WaitForStill(view, std::chrono::milliseconds(400), std::chrono::seconds(10));
  Shot("view-experiment");
  EXPECT_TRUE(DrawnWhole(x_, view)) << "View Experiment leaves the view drawn only in part";
}

}  // namespace
}  // namespace desktop
