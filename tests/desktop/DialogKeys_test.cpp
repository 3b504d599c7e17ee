// Dialogs as a person answers them with the keyboard and sees them come
// up: a command's dialog under a menu bar drawn plain, Escape and Ctrl-.
// cancelling the save question at quitting, Return pressing the default
// of the run's timer warning.
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

// The tests start the program, let the screen settle into a baseline, act, and then judge by
// grabs, by whether the program still runs, and by the log's text. StartAndSettle must run before
// ChangedText, because it fills desktop_, the grab against which the new window is found. Both
// helpers use ASSERT, which returns only from the helper itself, so tests wrap them in
// ASSERT_NO_FATAL_FAILURE to stop as well. The aliases share this one fixture under separate suite
// names.
class DesktopDialogKeys : public DesktopTest {
 protected:
  void StartAndSettle(const std::vector<std::string>& args = {}) {
    ASSERT_TRUE(StartProgram(args));
    ASSERT_TRUE(WaitForWindow());
    // A mapped window does not yet mean a drawn menu bar, so the baseline waits for all seven
    // titles.
    ASSERT_TRUE(WaitUntil([&] { return MenuTitles().size() == 7; }, std::chrono::seconds(30)));
    x_.MoveTo(300, 500);
    desktop_ = Settled();
  }
  Image Settled() {
    return WaitForStill({0, 0, x_.Width(), x_.Height()}, std::chrono::milliseconds(400), std::chrono::seconds(10));
  }
  // Ctrl-N and a line typed: a changed, unsaved text; the screen then.
  void ChangedText(Image* shown) {
    x_.Tap("n", true);
    ScreenRect editor{};
    // The minimum size keeps smaller changes on the screen from passing for the editor window.
    ASSERT_TRUE(WaitForWindowOver(desktop_, &editor, std::chrono::seconds(10), 300, 300))
        << "Ctrl-N opened no window; the program's output:\n" << Output();
    x_.Type("Trial notes");
    *shown = Settled();
  }
  Image desktop_;
};

// One ctest entry each.
using DesktopMenuTitle = DesktopDialogKeys;
using DesktopQuitKeys = DesktopDialogKeys;
using DesktopTimerWarning = DesktopDialogKeys;

TEST_F(DesktopMenuTitle, SaveAsComesUpUnderAPlainFileTitle) {
  ASSERT_NO_FATAL_FAILURE(StartAndSettle());
  Image shown;
  ASSERT_NO_FATAL_FAILURE(ChangedText(&shown));
  const std::vector<TitleSpan> titles = MenuTitles();
  ASSERT_GE(titles.size(), 2u);
  // The File title and the bar's white either side of it.
  const ScreenRect fileTitle{titles[1].left - 7, 0, titles[1].right - titles[1].left + 15, kMenuBarHeight - 1};
  // Grabbed before the menu is used, while the title is plain. A title with text from 40 to 60
  // gives columns 33 to 67, 7 on either side.
  const Image plain = x_.Grab(fileTitle);
  ASSERT_TRUE(ChooseMenu(1, 11));
  ASSERT_TRUE(WaitForChange(shown, std::chrono::seconds(10))) << "Save As drew no dialog";
  Settled();
  Shot("save-dialog");
  EXPECT_TRUE(x_.Grab(fileTitle) == plain) << "the File title stays highlighted under the Save As dialog";
}

TEST_F(DesktopQuitKeys, EscapeAndControlPeriodCancelTheSaveQuestion) {
  ASSERT_NO_FATAL_FAILURE(StartAndSettle());
  Image typed;
  ASSERT_NO_FATAL_FAILURE(ChangedText(&typed));
  Shot("typed");
  struct Case {
    const char* name;
    const char* keysym;
    bool control;
  } cases[] = {{"Escape", "Escape", false}, {"Ctrl-.", "period", true}};
  // Both cases share one running program, and each must bring the screen back to exactly `typed`,
  // because the next one waits for a change from it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x_.Tap("q", true);
    ASSERT_TRUE(WaitForChange(typed, std::chrono::seconds(10)))
        << "Ctrl-Q drew no question; the program's output:\n" << Output();
    const Image asked = Settled();
    Shot(std::string("asked-before-") + c.keysym);
    // Checked before the key is sent, so that quitting at once is not mistaken for a cancelled
    // question.
    ASSERT_TRUE(program_.Running()) << "Ctrl-Q quit without asking";
    x_.Tap(c.keysym, c.control);
    const bool gone = WaitUntil([&] { return x_.GrabAll() == typed; }, std::chrono::seconds(5));
    Shot(std::string("after-") + c.keysym);
    EXPECT_TRUE(gone) << c.name << " left the question up";
    // Comparing with `asked` tells an ignored key from one that altered the question. The test
    // ends here, as the next case cannot start with the question still up.
    if (!gone) {
      EXPECT_TRUE(x_.GrabAll() == asked) << c.name << " changed the question without answering it";
      return;
    }
    // Leaves a program that is quitting time to exit, since its question would have vanished as
    // well.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(program_.Running()) << c.name << " quit instead of cancelling; the program's output:\n"
                                    << Output();
  }
}

// Its Cancel is the default: Return cancels the run, which starts nothing.
TEST_F(DesktopTimerWarning, ReturnPressesTheDefaultCancel) {
  // Written before the start because the path is passed as an argument.
  WriteMacText(home_ + "/exp.txt",
               "#Mentova Script 1.0\n"
               "Experiments:: Exp\n"
               "Exp::\n"
               " Blocks: B\n"
               "B::\n"
               " Events: E\n"
               "E::\n"
               " EventType: Text\n"
               " Stimulus: hi\n"
               " Duration: 100\n");
  ASSERT_NO_FATAL_FAILURE(StartAndSettle({home_ + "/exp.txt"}));
  const std::string log = home_ + "/Mentova.log";
  // The run can be asked for only once the script is loaded, and the log tells when that is.
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).find("ExperimentLoaded") != std::string::npos; },
                        std::chrono::seconds(10)));
  const Image shown = Settled();
  x_.MoveTo(x_.Width() - 5, x_.Height() - 5);
  x_.Tap("r", true);
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(log).find("No timer is named") != std::string::npos; },
                        std::chrono::seconds(15)))
      << "no timer warning; the LOG:\n" << ReadFile(log);
  // The log shows that the warning was raised; this shows that it reached the screen.
  ASSERT_TRUE(WaitForChange(shown, std::chrono::seconds(10))) << "the warning is not drawn";
  Settled();
  Shot("timer-warning");
  x_.Tap("Return");
  // Waits for any button, so that a wrong one fails below with the log showing its name, not as a
  // timeout.
  const bool pressed = WaitUntil([&] { return ReadFile(log).find("User pressed") != std::string::npos; },
                                 std::chrono::seconds(10));
  Shot("answered");
  ASSERT_TRUE(pressed) << "Return pressed no button; the LOG:\n" << ReadFile(log);
  EXPECT_NE(ReadFile(log).find("User pressed \"Cancel\""), std::string::npos) << ReadFile(log);
  EXPECT_EQ(ReadFile(log).find("ExperimentRun"), std::string::npos) << "the run went on:\n" << ReadFile(log);
}

}  // namespace
}  // namespace desktop
