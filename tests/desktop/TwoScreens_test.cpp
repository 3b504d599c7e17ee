// Two screens side by side (two outputs of Xorg's dummy driver): a run on
// the second screen draws there, and the desktop comes back after it.
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopTwoScreens : public DesktopTest {
 protected:
  DesktopTwoScreens() { twoHeads_ = true; }
};

// One trial on the second screen: a word that waits for a key.
constexpr const char* kSecondScreenScript =
    "#Mentova Script 1.0\n"
    "Experiments:: Exp\n"
    "Exp::\n"
    " Format: Factor\n"
    " Timer: Macintosh\n"
    " InputDevices: Key\n"
    " DataFile: \"data.txt\"\n"
    " SingleMonitor: 2\n"
    " Blocks: B\n"
    "B::\n"
    " FixedCycles: 1\n"
    " Events: Word\n"
    "Word::\n"
    " EventType: Text\n"
    " Stimulus: hello\n"
    " Duration: Key[a] TIME[8000]\n";

constexpr int kHeadWidth = 1280, kHeadHeight = 1024;

TEST_F(DesktopTwoScreens, ARunOnTheSecondScreenDrawsThere) {
  ASSERT_EQ(x_.Width(), 2 * kHeadWidth) << "the two heads do not stand side by side";
  WriteMacText(home_ + "/exp.txt", kSecondScreenScript);
  ASSERT_TRUE(StartProgram({home_ + "/exp.txt"}));
  ASSERT_TRUE(WaitForWindow());
  ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() >= 7; }, std::chrono::seconds(30)));
  WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(500), std::chrono::seconds(10));
  Shot("loaded");
  const ScreenRect second{kHeadWidth, 0, kHeadWidth, kHeadHeight};
  const ScreenRect secondCentre{kHeadWidth + kHeadWidth / 2 - 100, kHeadHeight / 2 - 40, 200, 80};
  x_.MoveTo(kHeadWidth / 2, kHeadHeight - 10);
  x_.Tap("r", true);
  const bool drawn = WaitUntil(
      [&] {
        const Image all = x_.Grab(second);
        return all.Count(0xFFFFFF) > all.pixels.size() * 9 / 10 && x_.Grab(secondCentre).Count(0) > 100;
      },
      std::chrono::seconds(20));
  Shot("running");
  ASSERT_TRUE(drawn) << "the second screen shows no cleared experiment screen with its word; the program's output:\n"
                     << Output();
  x_.Tap("a");
  ASSERT_TRUE(WaitUntil([&] { return !ReadFile(home_ + "/data.txt").empty(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(WaitUntil([&] { return MenuTitles().size() >= 7; }, std::chrono::seconds(20)))
      << "the desktop did not come back after the run";
  Shot("after");
}

}  // namespace
}  // namespace desktop
