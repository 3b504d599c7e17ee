// The builder as a person reaches it: design mode switched on in the
// options dialog, Build > New Script making its file, and the experiment
// view drawn whole; then the keyboard switched on in the experiment's
// attributes, a block, a trial type and a text event that shows a text and
// waits for a key made through the builder's windows, saved, run and
// answered, and the data file read.
#include <thread>

#include "DesktopTest.h"

namespace desktop {
namespace {

class DesktopBuild : public DesktopTest {
 protected:
  // Design mode on, then Build > New Script "study" saved in Documents;
  // the desktop as it was in design mode and the experiment view's box.
  void NewScript(Image* designDesktop, ScreenRect* view);
};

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

void DesktopBuild::NewScript(Image* designDesktopOut, ScreenRect* viewOut) {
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
  *designDesktopOut = designDesktop;
  *viewOut = view;
}

TEST_F(DesktopBuild, DesignModeNewScriptAndViewExperiment) {
  Image designDesktop;
  ScreenRect view{};
  ASSERT_NO_FATAL_FAILURE(NewScript(&designDesktop, &view));
  // Windows > View Experiment brings it forward as it is.
  ASSERT_TRUE(ChooseMenu(kWindowsTitle, 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  WaitForStill(view, std::chrono::milliseconds(400), std::chrono::seconds(10));
  Shot("view-experiment");
  EXPECT_TRUE(DrawnWhole(x_, view)) << "View Experiment leaves the view drawn only in part";
}

class DesktopBuildToData : public DesktopBuild {
 protected:
  // A click at (`dx`, `dy`) from the view's top-left, then a pause for it to be drawn.
  void ClickIn(const ScreenRect& view, int dx, int dy) {
    // The tool's cursor takes over only once the mouse has moved there.
    x_.MoveTo(view.left + dx - 3, view.top + dy - 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    x_.MoveTo(view.left + dx, view.top + dy);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    x_.Click(view.left + dx, view.top + dy);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
  // Waits until what differs from `before` covers at least `minWidth` by
  // `minHeight` and stops changing: a window opened or closed in full, not
  // a highlight or a menu on the way there, however long the program takes.
  bool Settled(const Image& before, int minWidth = 1, int minHeight = 1) {
    ScreenRect box{};
    return WaitForWindowOver(before, &box, std::chrono::seconds(15), minWidth, minHeight);
  }
  // The experiment's attributes window, from a Control-click on its icon,
  // switches the keyboard on as the run's input device.
  void SwitchKeyboardOn(const ScreenRect& view);
  void DragIn(const ScreenRect& view, int fx, int fy, int tx, int ty) {
    x_.MoveTo(view.left + fx, view.top + fy);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    x_.Drag(view.left + fx, view.top + fy, view.left + tx, view.top + ty);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
  }
};

// The experiment view's palette and layout, from the view's top-left.
constexpr int kPaletteLeftX = 12, kConnectX = 33, kToolsY = 72;
constexpr int kBlockY = 149, kTrialY = 170;
constexpr int kExperimentX = 60, kExperimentY = 66;
constexpr int kBlockAtX = 90, kBlockAtY = 130, kTrialAtX = 90, kTrialAtY = 200;
// The trial window (it opens a little left of the view): its first event
// tool and its event list, from the view's top-left.
constexpr int kFirstEventToolX = -8, kFirstEventToolY = 91, kEventListX = 58, kEventListY = 105;
constexpr int kEventIconX = 64, kEventIconY = 111;
constexpr int kDurationMenuX = 277, kDurationMenuY = 327;
constexpr int kKeyboardBoxX = 70, kKeyboardBoxY = 129, kDurationCloseX = 73, kDurationCloseY = 69;
constexpr int kTimerOkX = 405, kTimerOkY = 154;
// The event's attributes window (over the trial window): its Stimulus pop-up.
constexpr int kStimulusMenuX = 169, kStimulusMenuY = 147;
// Where the made icons stand: a little right of and below the click.
constexpr int kIconDx = 8, kIconDy = 7;

// The experiment attributes window (dialog 724): its content, and the
// status pop-up of its seventh row, "Input Devices".
constexpr int kAttribsWidth = 460, kAttribsHeight = 300;
constexpr int kStatusX = 150, kInputDevicesRowY = 96 + 6 * 25 + 13;
constexpr int kAttribsCloseDx = 12, kAttribsCloseDy = -10;

void DesktopBuildToData::SwitchKeyboardOn(const ScreenRect& view) {
  const ScreenRect all{0, 0, x_.Width(), x_.Height()};
  const Image before = WaitForStill(all, std::chrono::milliseconds(300), std::chrono::seconds(5));
  // The original Control key is Super here; held, a press on the icon pops
  // up the object's menu, and "Edit Experiment Attribs" is its second item.
  x_.MoveTo(view.left + kExperimentX, view.top + kExperimentY);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  x_.Key("Super_L", true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  x_.ButtonDown(view.left + kExperimentX, view.top + kExperimentY);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The menu opens with its first item below the press.
  const int itemY = view.top + kExperimentY + kMenuItemHeight * 3 / 2;
  for (int y = view.top + kExperimentY + 4; y <= itemY; y += 4) {
    x_.MoveTo(view.left + kExperimentX + 20, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Shot("experiment-menu");
  x_.ButtonUp(view.left + kExperimentX + 20, itemY);
  x_.Key("Super_L", false);
  ScreenRect box{};
  ASSERT_TRUE(WaitForWindowOver(before, &box, std::chrono::seconds(10), kAttribsWidth, kAttribsHeight))
      << "no experiment attributes window";
  Shot("experiment-attributes");
  const int left = box.left + (box.width - kAttribsWidth) / 2;
  const int top = box.top + box.height - kAttribsHeight - 2;
  // Its status pop-up: "Literal value", one item above the current
  // "Default", opens the input devices' list with the keyboard ticked.
  const int sx = left + kStatusX, sy = top + kInputDevicesRowY;
  x_.MoveTo(sx, sy);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  x_.ButtonDown(sx, sy);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int dy = 4; dy <= kMenuItemHeight; dy += 4) {
    x_.MoveTo(sx, sy - dy);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Shot("status-menu");
  const Image attributes = x_.GrabAll();
  x_.ButtonUp(sx, sy - kMenuItemHeight);
  ScreenRect devices{};
  ASSERT_TRUE(WaitForWindowOver(attributes, &devices, std::chrono::seconds(10), 300, 250)) << "no input devices list";
  Shot("input-devices");
  // Ctrl-O is its OK.
  Image shown = x_.GrabAll();
  x_.Tap("o", true);
  EXPECT_TRUE(Settled(shown, 250, 200)) << "the input devices' list stays";
  Shot("input-devices-set");
  shown = x_.GrabAll();
  x_.Click(left + kAttribsCloseDx, top + kAttribsCloseDy);
  EXPECT_TRUE(Settled(shown, 400, 250)) << "the attributes window stays";
  Shot("attributes-closed");
}

TEST_F(DesktopBuildToData, TextEventWithKeyResponseSavedRunAndRead) {
  Image designDesktop;
  ScreenRect view{};
  ASSERT_NO_FATAL_FAILURE(NewScript(&designDesktop, &view));
  // Without the keyboard among the experiment's input devices nothing
  // could answer the event's key.
  ASSERT_NO_FATAL_FAILURE(SwitchKeyboardOn(view));
  // A block and a trial type from the palette, linked below the experiment.
  ClickIn(view, 200, 8);  // the title bar: the view in front
  ClickIn(view, kPaletteLeftX, kBlockY);
  ClickIn(view, kBlockAtX, kBlockAtY);
  Shot("block-name");
  x_.Tap("Return");  // "Block1"
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Shot("block-made");
  ClickIn(view, kPaletteLeftX, kTrialY);
  ClickIn(view, kTrialAtX, kTrialAtY);
  x_.Tap("Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Shot("trial-made");
  ClickIn(view, kConnectX, kToolsY);
  DragIn(view, kExperimentX, kExperimentY, kBlockAtX + kIconDx, kBlockAtY + kIconDy);
  ClickIn(view, kConnectX, kToolsY);
  DragIn(view, kBlockAtX + kIconDx, kBlockAtY + kIconDy, kTrialAtX + kIconDx, kTrialAtY + kIconDy);
  Shot("linked");
  // The trial type's window, by a double click on its icon.
  ClickIn(view, kPaletteLeftX, kToolsY);
  Image before = x_.GrabAll();
  x_.Click(view.left + kTrialAtX + kIconDx, view.top + kTrialAtY + kIconDy);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  x_.Click(view.left + kTrialAtX + kIconDx, view.top + kTrialAtY + kIconDy);
  EXPECT_TRUE(Settled(before, 400, 250)) << "no trial window";
  Shot("trial-window");
  // An event of the palette's first event type, in the trial's event list.
  ClickIn(view, kFirstEventToolX, kFirstEventToolY);
  ClickIn(view, kEventListX, kEventListY);
  Shot("event-name");
  x_.Tap("Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Shot("event-made");
  // Selected, the event shows its start and duration below the time-line.
  ClickIn(view, kEventIconX, kEventIconY);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  Shot("event-selected");
  // Its duration pop-up: "Input-terminated", three items below the current
  // "Milliseconds", opens the duration dialog.
  x_.MoveTo(view.left + kDurationMenuX, view.top + kDurationMenuY);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  x_.ButtonDown(view.left + kDurationMenuX, view.top + kDurationMenuY);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int dy = 4; dy <= 3 * kMenuItemHeight; dy += 4) {
    x_.MoveTo(view.left + kDurationMenuX, view.top + kDurationMenuY + dy);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Shot("duration-menu");
  before = x_.GrabAll();
  x_.ButtonUp(view.left + kDurationMenuX, view.top + kDurationMenuY + 3 * kMenuItemHeight);
  EXPECT_TRUE(Settled(before, 300, 200)) << "no duration dialog";
  Shot("duration-dialog");
  // Keyboard's check box gives its default key; the close box closes it.
  ClickIn(view, kKeyboardBoxX, kKeyboardBoxY);
  Shot("keyboard-checked");
  // Its default is any key: a double click on its name opens the key
  // editor, where the space bar pressed replaces it as the key waited for.
  before = x_.GrabAll();
  x_.Click(view.left + kKeyboardBoxX + 50, view.top + kKeyboardBoxY);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  x_.Click(view.left + kKeyboardBoxX + 50, view.top + kKeyboardBoxY);
  EXPECT_TRUE(Settled(before, 250, 200)) << "no key editor";
  Shot("key-editor");
  before = x_.GrabAll();
  x_.Tap("space");
  EXPECT_TRUE(Settled(before)) << "the key editor shows no key";
  Shot("key-pressed");
  // Its OK is Ctrl-W: Return would be recorded as a key.
  before = x_.GrabAll();
  x_.Tap("w", true);
  EXPECT_TRUE(Settled(before, 250, 200)) << "the key editor stays";
  Shot("key-set");
  ClickIn(view, kDurationCloseX, kDurationCloseY);
  Shot("duration-closed");
  // A double click on the event's icon opens its attributes window.
  before = x_.GrabAll();
  x_.Click(view.left + kEventIconX, view.top + kEventIconY);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  x_.Click(view.left + kEventIconX, view.top + kEventIconY);
  EXPECT_TRUE(Settled(before, 400, 250)) << "no event attributes window";
  Shot("event-attributes");
  // Its Stimulus pop-up: "Literal value", one item above the current
  // "Default", asks for the event's stimulus.
  x_.MoveTo(view.left + kStimulusMenuX, view.top + kStimulusMenuY);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  x_.ButtonDown(view.left + kStimulusMenuX, view.top + kStimulusMenuY);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int dy = 4; dy <= kMenuItemHeight; dy += 4) {
    x_.MoveTo(view.left + kStimulusMenuX, view.top + kStimulusMenuY - dy);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Shot("stimulus-menu");
  before = x_.GrabAll();
  x_.ButtonUp(view.left + kStimulusMenuX, view.top + kStimulusMenuY - kMenuItemHeight);
  EXPECT_TRUE(Settled(before, 250, 60)) << "no stimulus is asked";
  Shot("stimulus-asked");
  // The text event's stimulus is its text, typed over the "Unset" offered.
  x_.Type("Hello");
  before = x_.GrabAll();
  x_.Tap("Return");
  EXPECT_TRUE(Settled(before, 250, 60)) << "the stimulus dialog stays";
  Shot("stimulus-given");

  // Saved with Ctrl-S: the script now holds the event, its text and its key.
  const std::string path = home_ + "/Documents/study Script";
  const std::string unsaved = ReadFile(path);
  x_.Tap("s", true);
  ASSERT_TRUE(WaitUntil([&] { return ReadFile(path) != unsaved; }, std::chrono::seconds(10)))
      << "Ctrl-S left the script as it was:\n" << unsaved;
  const std::string script = ReadFile(path);
  EXPECT_NE(script.find("Event1::"), std::string::npos) << script;
  EXPECT_NE(script.find("Duration: Key["), std::string::npos) << "no key response saved:\n" << script;
  EXPECT_NE(script.find("Hello"), std::string::npos) << "no stimulus saved:\n" << script;
  EXPECT_NE(script.find("InputDevices: Key"), std::string::npos) << "no keyboard switched on:\n" << script;

  // Run with Ctrl-R; the space bar answers the text.
  x_.MoveTo(x_.Width() - 5, x_.Height() - 5);
  before = x_.GrabAll();
  x_.Tap("r", true);
  EXPECT_TRUE(Settled(before, 300, 150)) << "no timer warning";
  Shot("timer-warning");
  // No timer is named: OK takes the default one (Cancel is the default button).
  before = x_.GrabAll();
  x_.Click(view.left + kTimerOkX, view.top + kTimerOkY);
  EXPECT_TRUE(Settled(before, 480, 300)) << "no data file is asked";
  Shot("data-file-asked");
  // The data file's name as offered, next to the script.
  before = x_.GrabAll();
  x_.Tap("Return");
  // The experiment window covers the screen and shows the word; a key
  // pressed before it is up would not answer it.
  const ScreenRect centre{x_.Width() / 2 - 100, x_.Height() / 2 - 40, 200, 80};
  const bool shown = WaitUntil(
      [&] { return MostlyColour(x_.GrabAll(), 0xFFFFFF, 0.98) && x_.Grab(centre).Count(0) > 40; },
      std::chrono::seconds(20));
  Shot("running");
  ASSERT_TRUE(shown) << "the run shows no word; the program's output:\n" << Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  x_.Tap("space");
  // The space bar ends the event and with it the run: the data file's
  // closing line follows its headings. The event has no actions, so it
  // records no response time and no row comes between them.
  const std::string dataPath = home_ + "/Documents/study Script Data";
  const std::string logPath = home_ + "/Documents/Mentova.log";
  const auto ended = [&] {
    const std::string data = ReadFile(dataPath);
    const size_t headings = data.find("Trial\tCondition\tTime\tKey\t\r");
    return headings != std::string::npos && data.find("\r\t\r", headings) != std::string::npos &&
           ReadFile(logPath).find("TrialsRun: 1") != std::string::npos;
  };
  const bool answered = WaitUntil(ended, std::chrono::seconds(10));
  Shot("after-run");
  ASSERT_TRUE(answered) << "the space bar did not end the run; the data file:\n" << ReadFile(dataPath)
                        << "\nthe program's log:\n" << ReadFile(logPath);
  EXPECT_NE(ReadFile(dataPath).find("\rInput devices active: Key \r"), std::string::npos) << ReadFile(dataPath);
}

}  // namespace
}  // namespace desktop
