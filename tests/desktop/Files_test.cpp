// Files as a person handles them through the program's own file dialogs:
// opening a script from another folder, saving an untitled text, moving
// the LOG. The dialogs are driven by keyboard: Ctrl-D goes to the
// Desktop, typing selects by name, Return confirms.
#include <sys/stat.h>

#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopFiles : public DesktopTest {
 protected:
  // Starts the program (with `args`) and waits for the end of start-up.
  void StartAndSettle(const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(StartProgram(args));
    ASSERT_TRUE(WaitForWindow());
    ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() == 7; }, std::chrono::seconds(30)));
    x_.MoveTo(640, 900);
    desktop_ = Settled();
  }
  Image Settled() {
    return WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(400), std::chrono::seconds(10));
  }
  // Waits for the screen to change from `before` and settle; false when
  // it did not change.
  bool Changes(const Image& before, Image* after = nullptr) {
    if (!WaitForChange(before, std::chrono::seconds(10))) return false;
    const Image now = Settled();
    if (after) *after = now;
    return true;
  }
  Image desktop_;
};

// One ctest entry each.
using DesktopOpen = DesktopFiles;
using DesktopSaveAs = DesktopFiles;
using DesktopChangeLog = DesktopFiles;

constexpr const char* kScript =
    "#Mentova Script 1.0\n"
    "Experiments:: Exp\n"
    "Exp::\n"
    " Blocks: B\n"
    "B::\n"
    " Events: E\n"
    "E::\n"
    " EventType: Text\n"
    " Stimulus: hi\n"
    " Duration: 100\n";

TEST_F(DesktopOpen, ChoosesAScriptInAnotherFolder) {
  const std::string other = home_ + "/Desktop/other";
  ::mkdir(other.c_str(), 0700);
  WriteMacText(other + "/exp.txt", kScript);
  ASSERT_NO_FATAL_FAILURE(StartAndSettle());
  x_.Tap("o", true);
  ScreenRect box{};
  ASSERT_TRUE(WaitForWindowOver(desktop_, &box, std::chrono::seconds(10), 300, 150))
      << "Ctrl-O drew no open dialog; the program's output:\n" << Output();
  Image shown = Settled();
  Shot("open-dialog");
  x_.Tap("d", true);
  ASSERT_TRUE(Changes(shown, &shown)) << "Ctrl-D did not go to the Desktop";
  Shot("desktop-folder");
  x_.Type("oth");
  x_.Tap("Return");
  ASSERT_TRUE(Changes(shown, &shown)) << "Return did not open the folder";
  Shot("other-folder");
  x_.Type("exp");
  x_.Tap("Return");
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(other + "/Mentova.log").find("ExperimentLoaded: \"Exp\"") !=
                                     std::string::npos; },
                        std::chrono::seconds(20)))
      << "the script was not opened; the program's output:\n" << Output();
  // The dialog has gone, the script's window stands.
  ScreenRect after{};
  ASSERT_TRUE(WaitForWindowOver(desktop_, &after, std::chrono::seconds(10)));
  Shot("opened");
  EXPECT_TRUE(IsDesktopPattern(x_.Grab({box.left + 2, box.top + 2, 100, 40})) ||
              after.left > box.left + 100 || after.top > box.top + 100)
      << "the open dialog stays drawn";
}

TEST_F(DesktopSaveAs, WritesAnUntitledText) {
  ASSERT_NO_FATAL_FAILURE(StartAndSettle());
  x_.MoveTo(300, 500);
  x_.Tap("n", true);
  ScreenRect editor{};
  ASSERT_TRUE(WaitForWindowOver(desktop_, &editor, std::chrono::seconds(10), 300, 300));
  x_.Type("Trial notes\n");
  Image shown = Settled();
  // File > Save As…
  ASSERT_TRUE(ChooseMenu(1, 11));
  ASSERT_TRUE(Changes(shown, &shown)) << "Save As drew no dialog";
  Shot("save-dialog");
  // The suggested name is selected: typing replaces it.
  x_.Tap("d", true);
  ASSERT_TRUE(Changes(shown, &shown)) << "Ctrl-D did not go to the Desktop";
  x_.Type("notes.txt");
  x_.Tap("Return");
  const std::string path = home_ + "/Desktop/notes.txt";
  const bool saved = WaitUntil([&] { return ReadFile(path).find("Trial notes") != std::string::npos; },
                               std::chrono::seconds(15));
  Shot("saved");
  ASSERT_TRUE(saved) << "nothing was written to " << path << "; the program's output:\n" << Output();
  EXPECT_EQ(ReadFile(path).substr(0, 12), "Trial notes\r");
}

TEST_F(DesktopChangeLog, MovesTheLog) {
  WriteMacText(home_ + "/exp.txt", kScript);
  ASSERT_NO_FATAL_FAILURE(StartAndSettle({home_ + "/exp.txt"}));
  ASSERT_TRUE(WaitUntil([&] { return !ReadFile(home_ + "/Mentova.log").empty(); }, std::chrono::seconds(10)));
  // Utilities > Change LOG…
  const Image shown = Settled();
  ASSERT_TRUE(ChooseMenu(4, 9));
  Image now;
  ASSERT_TRUE(Changes(shown, &now)) << "Change LOG drew no dialog";
  Shot("log-dialog");
  x_.Tap("d", true);
  ASSERT_TRUE(Changes(now, &now)) << "Ctrl-D did not go to the Desktop";
  x_.Type("moved.log");
  x_.Tap("Return");
  const std::string moved = home_ + "/Desktop/moved.log";
  const bool written = WaitUntil([&] { return !ReadFile(moved).empty(); }, std::chrono::seconds(15));
  Shot("changed");
  ASSERT_TRUE(written) << "no LOG at " << moved << "; the program's output:\n" << Output();
  EXPECT_NE(ReadFile(moved).find("Mentova LOG"), std::string::npos) << ReadFile(moved);
}

}  // namespace
}  // namespace desktop
