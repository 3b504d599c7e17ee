// The hierarchy window: its life across editors, putting it away, the
// sizes kept in 'hpos', the path procedures of the trials builder, and the
// preview run's refusal of several table cells.
#include "builder_core/preview/HierarchyWindow.h"

#include <filesystem>
#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/preview/PreviewRuns.h"
#include "builder_core/preview/TablePalette.h"
#include "builder_core/tree/TreeSupport.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/controls/Control.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "platform/screen/GoldenImage.h"
#include "platform/resources/Resources.h"
#include "script/lists/ListAccess.h"
#include "script/values/AttribLocation.h"
#include "shell/menus/Menus.h"
#include "builder_layout/palette/ToolPalette.h"
#include "trials/factor/module/FactorState.h"
#include "shell/startup/ShellGlobals.h"

namespace {

using edit_test::Strings;

// Exp holds the super-block S, which holds the block B of the trial type T.
const Strings kPath = {
    "Experiments:: Exp",
    "Exp::",  "\tBlocks: S",
    "S::",    "\tBlocks: B",
    "B::",    "\tTrialTypes: T",
    "T:: x",
    "BuilderData::",
    "\tExp:", "\t\tObjectType:> Experiment",
    "\tS:",   "\t\tObjectType:> Block", "\t\tLinks:> Exp",
    "\tB:",   "\t\tObjectType:> Block", "\t\tLinks:> S",
    "\tT:",   "\t\tObjectType:> TrialType", "\t\tLinks:> B",
};

// Gives each test default options and an empty resource file of its own as HomeResource, so that
// sizes under 'hpos' start out absent. The path in hrec belongs to the fixture: a test assigns it,
// and TearDown frees it once no window uses it any more.
class HierarchyWindowTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    // The options are global, and flags such as hierarchyOpen decide whether a window stands on
    // the screen, so a value left by an earlier test must not reach this one.
    options = OptionRecord{};
    home = std::filesystem::temp_directory_path() / ("hpos-" + std::to_string(::getpid()) + ".rsrc");
    // The name carries the process id, so parallel runs keep apart. A file left under the same id
    // would bring stored sizes with it; removing a file that does not exist is no error.
    std::filesystem::remove(home);
    CreateResFilePath(home.c_str());
    HomeResource = OpenResFilePath(home.c_str(), fsRdWrPerm);
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_GT(HomeResource, 0);
  }
  // The order matters. Windows close first, while their path is alive and HomeResource is open,
  // because closing a palette stores its size there. Then the path is freed, and last the resource
  // file is closed and deleted.
  void TearDown() override {
    while (HierarchyWindow()) CloseHierarchy();
    // After a test that builds no path, hrec is still null here.
    TossHierarchy(hrec);
    CloseResFile(HomeResource);
    // The file number means nothing after CloseResFile, so the global must not go on holding it.
    HomeResource = -1;
    std::filesystem::remove(home);
    BuilderWindowTest::TearDown();
  }
  // The content area in global coordinates. Tests take it before and after a call and compare the
  // tops, which shows a move without depending on where the window was first placed.
  static Rect Bounds(WindowPtr w) {
    Rect b{};
    GetWindowBounds(w, kWindowContentRgn, &b);
    return b;
  }
  std::filesystem::path home;
  // Tests that build a second path must toss that one themselves, since TearDown knows of this one
  // alone.
  HierRec* hrec = nullptr;
};

// HierBlock steps along the installed path Exp, S, B, T. A null start gives the block nearest the
// object, here B. From a given block, 0 as second argument steps toward the experiment and 1 away
// from it, so B with 0 gives S, and S with 1 gives B again.
TEST_F(HierarchyWindowTest, TheBlockPathProceduresFollowTheInstalledPath) {
  OpenLines(kPath);
  CurrentInChange = 1;
  hrec = GetHierarchy(Ref("T"), nullptr, 0, nullptr);
  ASSERT_NE(hrec, nullptr);
  SetUpHierarchy();
  InstallHierarchy(Ref("T"), hrec, nullptr, nullptr);
  EntryRef* block = HierBlock(nullptr, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(ReferenceSameEntry(block, Ref("B")));
  EXPECT_TRUE(ReferenceSameEntry(HierBlock(block, 0), Ref("S")));
  EXPECT_EQ(HierBlock(Ref("S"), 0), nullptr) << "the experiment above is no block";
  EXPECT_TRUE(ReferenceSameEntry(HierBlock(Ref("S"), 1), Ref("B")));
  EntryRef* trial = nullptr;
  // HierTrial answers in two ways. With an out-parameter it stores the trial type and returns -1;
  // with null it returns the trial type's place in the block's list, counted from zero, so a 0
  // here is a valid place and no failure.
  EXPECT_EQ(HierTrial(Ref("B"), &trial), -1);
  EXPECT_TRUE(ReferenceSameEntry(trial, Ref("T")));
  EXPECT_EQ(HierTrial(Ref("B"), nullptr), 0) << "T is the block's first trial type";
  // Starts at a value that is not expected back, so the check for 0 below fails if HierGroup
  // leaves the variable unwritten.
  SInt16 found = 9;
  EXPECT_TRUE(ReferenceSameEntry(HierGroup(Ref("Exp"), &found, nullptr), Ref("Exp")));
  EXPECT_EQ(found, 0) << "no group below the experiment";
  CloseHierarchy();
  EXPECT_EQ(HierarchyWindow(), nullptr) << "the last close removes the window";
}

// Ownership passes from editor one to editor two without the window being rebuilt. Removal by the
// owner merely schedules a close, which the idle procedure carries out unless another installation
// comes first.
TEST_F(HierarchyWindowTest, SwitchingEditorsKeepsTheWindowAndPuttingItAwayMovesItByTheScreenHeight) {
  OpenLines(kPath);
  hrec = GetHierarchy(Ref("B"), nullptr, 0, nullptr);
  // No window stands behind these two addresses. The test holds as long as owners are compared as
  // pointers and not dereferenced.
  WindowPtr one = reinterpret_cast<WindowPtr>(intptr_t{0x10});
  WindowPtr two = reinterpret_cast<WindowPtr>(intptr_t{0x20});
  SetUpHierarchy();
  // Set-ups are counted: two editors take the window here, and the two closes at the end of the
  // test balance them.
  SetUpHierarchy();
  // With the flag set the window stands on the screen, so the first toggle below puts it away and
  // the second brings it back.
  options.hierarchyOpen = 1;
  InstallHierarchy(Ref("B"), hrec, one, nullptr);
  WindowPtr window = HierarchyWindow();
  ASSERT_NE(window, nullptr);
  // Schedules the close. The installation by two has to follow before the idle procedure runs, as
  // that is the case being tested.
  RemoveHierarchy(one);
  InstallHierarchy(Ref("B"), hrec, two, nullptr);
  // By now two is the owner, so this late call from one must neither clear the owner nor schedule
  // another close.
  RemoveHierarchy(one);
  EXPECT_EQ(HierarchyOwner(), two) << "a stale removal is ignored";
  WindowProcs(window)->NeedTimeProc(window);
  EXPECT_EQ(HierarchyWindow(), window) << "the activation cancelled the scheduled close";

  const Rect shown = Bounds(window);
  ToggleHierarchyView();
  EXPECT_EQ(options.hierarchyOpen, 0);
  // Putting away leaves the window open and shifts it down by the height of the screen. With a
  // screen bottom of 768, a top of 40 becomes 808, and the second toggle takes the same amount off
  // again.
  EXPECT_EQ(Bounds(window).top - shown.top, VelmarEnv.screen.bottom);
  ToggleHierarchyView();
  EXPECT_EQ(Bounds(window).top, shown.top);

  // This removal comes from the current owner and so counts. The window still exists until the
  // idle call, which is why its procedures can be fetched on the next line; afterwards the pointer
  // is dead.
  RemoveHierarchy(two);
  WindowProcs(window)->NeedTimeProc(window);
  EXPECT_EQ(HierarchyWindow(), nullptr) << "closed at the idle turn";
  // The window is already gone, yet the two set-ups still have to be given back, one close for
  // each.
  CloseHierarchy();
  CloseHierarchy();
}

TEST_F(HierarchyWindowTest, RowsShowThePathFromTheExperimentDown) {
  OpenLines(kPath);
  hrec = GetHierarchy(Ref("T"), nullptr, 0, nullptr);
  options.hierarchyOpen = 1;
  SetUpHierarchy();
  InstallHierarchy(Ref("T"), hrec, nullptr, nullptr);
  WindowPtr window = HierarchyWindow();
  ASSERT_NE(window, nullptr);
  // An active window can be drawn differently from an inactive one, so it is brought to the front
  // before its picture is compared.
  SelectWindow(window);
  // Draws the whole dialog at once instead of waiting for an update event, so the picture does not
  // depend on event handling.
  DrawDialog(GetDialogFromWindow(window));
  ExpectGoldenWindow(window, MENTOVA_TEST_FIXTURES, "hierarchy-window.png");
  CloseHierarchy();
}

TEST_F(HierarchyWindowTest, ATemporaryPathIsUndoneAndAHiddenWindowComesBackAtTheNextInstallation) {
  OpenLines(kPath);
  hrec = GetHierarchy(Ref("T"), nullptr, 0, nullptr);
  HierRec* other = GetHierarchy(Ref("B"), nullptr, 0, nullptr);
  options.hierarchyOpen = 1;
  SetUpHierarchy();
  InstallHierarchy(Ref("T"), hrec, nullptr, nullptr);
  // Temporary installations form a stack over the path of T. The installed path goes from hrec to
  // other, then back to hrec with the second call; the first removal uncovers other and the second
  // uncovers hrec. Each temporary installation needs its own removal.
  TempInstallHier(Ref("B"), other);
  EXPECT_EQ(InstalledHierarchy(), other);
  TempInstallHier(Ref("T"), hrec);
  RemoveTempHier();
  EXPECT_EQ(InstalledHierarchy(), other) << "calls nest";
  RemoveTempHier();
  EXPECT_EQ(InstalledHierarchy(), hrec);

  WindowPtr window = HierarchyWindow();
  const Rect shown = Bounds(window);
  TemporarilyHideHierarchy();
  // The second call finds the window already hidden. Were it to move the window again, the
  // difference below would be two screen heights.
  TemporarilyHideHierarchy();
  EXPECT_EQ(Bounds(window).top - shown.top, VelmarEnv.screen.bottom) << "moved once";
  // An ordinary installation, even of the path already installed, ends the temporary hiding; no
  // toggle is needed.
  InstallHierarchy(Ref("T"), hrec, nullptr, nullptr);
  EXPECT_EQ(Bounds(window).top, shown.top);
  CloseHierarchy();
  // Freed after the close, when the window can no longer refer to a path.
  TossHierarchy(other);
}

TEST_F(HierarchyWindowTest, SizesAreKeptAsTwoBigEndianShorts) {
  short w = 0, h = 0;
  // The fixture's resource file is new, so there is nothing to read and the call reports false
  // instead of making up a size.
  EXPECT_FALSE(GetHierarchyWindowSize(kHierarchyPosID, &w, &h));
  PutHierarchyWindowSize(kHierarchyPosID, 300, 0x0102);
  Handle stored = Get1Resource('hpos', kHierarchyPosID);
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(GetHandleSize(stored), 4);
  const auto* p = reinterpret_cast<const UInt8*>(*stored);
  // The bytes are compared one at a time, so the check does not lean on the byte order of the
  // machine. The width 300 is 0x012C and gives 01 2C; the height 0x0102 gives 01 02. Both halves
  // of each number are nonzero, so a swapped pair would show.
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0x01, 0x2C, 0x01, 0x02}));
  ASSERT_TRUE(GetHierarchyWindowSize(kHierarchyPosID, &w, &h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 0x0102);
  // The two windows keep their sizes under separate ids, so storing one must not make the other
  // appear stored.
  EXPECT_FALSE(GetHierarchyWindowSize(kFactorTablePosID, &w, &h));
}

TEST_F(HierarchyWindowTest, APreviewWithTwoChosenCellsIsRefused) {
  OpenLines(kPath);
  hrec = GetHierarchy(Ref("T"), nullptr, 0, nullptr);
  SetUpHierarchy();
  InstallHierarchy(Ref("T"), hrec, nullptr, nullptr);
  hrec->outputDest = Ref("T");
  UntrashRef(hrec->outputDest);
  hrec->outputs = InitZYMList(sizeof(CrossingDestRec), structure, 2);
  CrossingDestRec cell{};
  AddToZYMList(hrec->outputs, &cell, 0);
  // The same zeroed cell goes in a second time. The refusal is expected all the same, so it rests
  // on the number of chosen cells and not on their being different.
  AddToZYMList(hrec->outputs, &cell, 0);
  // Messages from opening and installing may already be recorded; the run is judged by what comes
  // after this mark.
  const size_t before = seen().size();
  DoRunWithHierarchy(3, 1, 1, 0, 0);
  ASSERT_GT(seen().size(), before);
  std::string all;
  // Joins the messages of the run for the failure text, since the check itself looks at the last
  // one alone.
  for (size_t i = before; i < seen().size(); i++) all += seen()[i].text + "|";
  EXPECT_EQ(seen().back().text, BuilderString(_msg_BAD_CELL_SEL)) << all;
  CloseHierarchy();
}

// Exp holds the super-blocks S1 and S2; S1 holds B1, S2 holds B2 and B3;
// every block holds the trial type T; B2 also holds U. T has the factor F
// of the levels L1 L2 L3.
const Strings kChoices = {
    "Experiments:: Exp",
    "Exp::",  "\tBlocks: S1 S2",
    "S1::",   "\tBlocks: B1",
    "S2::",   "\tBlocks: B2 B3",
    "B1::",   "\tTrialTypes: T",
    "B2::",   "\tTrialTypes: U T",
    "B3::",   "\tTrialTypes: T",
    "T::",    "\tFactors: F",
    "U:: x",
    "F::",    "\tLevels: L1 L2 L3",
    "L1:: x", "L2:: x", "L3:: x",
    "BuilderData::",
    "\tExp:", "\t\tObjectType:> Experiment",
    "\tS1:",  "\t\tObjectType:> Block", "\t\tLinks:> Exp",
    "\tS2:",  "\t\tObjectType:> Block", "\t\tLinks:> Exp",
    "\tB1:",  "\t\tObjectType:> Block", "\t\tLinks:> S1",
    "\tB2:",  "\t\tObjectType:> Block", "\t\tLinks:> S2",
    "\tB3:",  "\t\tObjectType:> Block", "\t\tLinks:> S2",
    "\tT:",   "\t\tObjectType:> TrialType", "\t\tLinks:> B1 B2 B3",
    "\tU:",   "\t\tObjectType:> TrialType", "\t\tLinks:> B2",
    "\tF:",   "\t\tObjectType:> Factor", "\t\tLinks:> T",
    "\tL1:",  "\t\tObjectType:> Level", "\t\tLinks:> F",
    "\tL2:",  "\t\tObjectType:> Level", "\t\tLinks:> F",
    "\tL3:",  "\t\tObjectType:> Level", "\t\tLinks:> F",
};

int changeCalls = 0;
// Handed to InstallHierarchy as the change procedure. The tests expect one call for each choice
// made in a pop-up, whether it alters the path or a factor's current level.
void CountChange(WindowPtr, HierRec*) { changeCalls++; }

// Drives the window's pop-ups with a scripted mouse. Install opens kChoices and installs a path,
// PopUpCorner finds a row's pop-up, ChooseAt picks an item by its place in the list, and Path
// reads back the result by name.
class HierarchyRowsTest : public HierarchyWindowTest {
 protected:
  void Install(const char* object) {
    OpenLines(kChoices);
    hrec = GetHierarchy(Ref(object), nullptr, 0, nullptr);
    ASSERT_NE(hrec, nullptr);
    options.hierarchyOpen = 1;
    // The counter is global, so it is cleared before the installation that passes CountChange.
    changeCalls = 0;
    SetUpHierarchy();
    const Rect r{300, 20, 400, 200};
    // The title is a Pascal string with its length, 6, in the first byte. The literal is split
    // because E and d are hex digits and would otherwise be read as part of the escape. The -1
    // places the window in front of the others.
    editor = NewWindow(nullptr, &r, reinterpret_cast<const unsigned char*>("\x06" "Editor"), true, 0,
                       reinterpret_cast<WindowPtr>(-1), true, 0);
    InstallHierarchy(Ref(object), hrec, editor, CountChange);
    window = HierarchyWindow();
    ASSERT_NE(window, nullptr);
    SelectWindow(window);
    DrawDialog(GetDialogFromWindow(window));
  }
  // The names along the path: owners from the experiment down, then the
  // object and its sub-objects.
  static std::vector<std::string> Path(HierRec* h) {
    std::vector<std::string> out;
    // The up chain starts at the nearest owner and ends at the experiment, so each name goes in at
    // the front. For T the links B1, S1, Exp come out as Exp, S1, B1; the down chain, which starts
    // with the object itself, is then appended as it stands.
    for (HierLink* l = h->up; l; l = l->next) out.insert(out.begin(), tree::NameOf(l->ref));
    for (HierLink* l = h->down; l; l = l->next) out.push_back(tree::NameOf(l->ref));
    return out;
  }
  // The top left of row `row`'s pop-up, in global coordinates (path rows are
  // 22 pixels high; the factor rows follow a 6-pixel gap, 44 each, with the
  // pop-up on their second line, 6 pixels further right).
  Point PopUpCorner(short row, bool factorRow = false, short pathRows = 0) {
    // Path row 1 starts at 1 * 22 = 22. The first factor row after four path rows is row 4, and
    // its second line starts at 4 * 22 + 6 + 0 * 44 + 22 = 116. For factor rows pathRows must be
    // given, since it sets where they begin.
    const short top = factorRow ? static_cast<short>(pathRows * 22 + 6 + (row - pathRows) * 44 + 22) : row * 22;
    // A Point takes the vertical coordinate first. The corner lies 2 pixels below the top of the
    // line, so the two rows above give 24 and 118 in window coordinates.
    return Global(window, Point{static_cast<short>(top + 2), static_cast<short>(factorRow ? 32 : 26)});
  }
  // Presses on a pop-up showing item `current` and lets go over `choice`,
  // then hands the press to the window.
  void ChooseAt(Point corner, short current, short choice) {
    const Point press{static_cast<short>(corner.v + 9), static_cast<short>(corner.h + 10)};
    // The open menu lays its current item over the pop-up, and items are 16 pixels high, so the
    // distance is counted from current and not from the first item. Going from item 1 to item 2
    // releases at 1 + 16 + 8 = 25 pixels below the corner; going from 2 to 1 releases 7 pixels
    // above it.
    const Point over{static_cast<short>(corner.v + 1 + (choice - current) * 16 + 8), static_cast<short>(corner.h + 10)};
    const UInt32 now = TickCount();
    // The whole gesture is scripted before the window gets its event, because the pop-up follows
    // the mouse inside EventProc until the button is released. The ticks keep the order: press,
    // move at 3, release at 5.
    input->MouseDown(press, 0, 0);
    input->MoveMouse(over, now + 3);
    input->MouseUp(over, now + 5);
    EventRecord event{};
    event.what = mouseDown;
    event.where = press;
    event.when = now + 1;
    WindowProcs(window)->EventProc(window, &event);
    // Clears what the scripted mouse may have left in the queue, so the next choice does not meet
    // an old press or release.
    FlushEvents(everyEvent, 0);
  }
  WindowPtr window = nullptr;
  WindowPtr editor = nullptr;
};

// T hangs on B1, B2 and B3, so it can be reached through either super-block. Choosing S2
// invalidates B1, and B2 replaces it as the first block of S2 that holds T. B2 lists U before T,
// but the path still ends in T, the object being edited.
TEST_F(HierarchyRowsTest, AnotherOwnerReChoosesTheOwnersBelowItSoThePathStillReachesTheObject) {
  Install("T");
  ASSERT_EQ(Path(hrec), (std::vector<std::string>{"Exp", "S1", "B1", "T"}));
  EXPECT_EQ(HierarchyRowCount(), 5) << "four path rows and the factor";
  // Row 1 lists the super-blocks that lead to T: S1 (shown) and S2.
  ChooseAt(PopUpCorner(1), 1, 2);
  EXPECT_EQ(Path(InstalledHierarchy()), (std::vector<std::string>{"Exp", "S2", "B2", "T"}))
      << "B1 is no block of S2: its first block toward T is taken";
  EXPECT_EQ(changeCalls, 1);
  // Row 2 now lists B2 and B3, the blocks of S2 that hold T.
  ChooseAt(PopUpCorner(2), 1, 2);
  // A choice in row 2 leaves the owner above it alone, so S2 stays.
  EXPECT_EQ(Path(InstalledHierarchy()), (std::vector<std::string>{"Exp", "S2", "B3", "T"}));
  EXPECT_EQ(changeCalls, 2);
  CloseHierarchy();
}

// Here the installed object is S2, and the rows below it are sub-objects, filled with the first of
// each list: B2, then U.
TEST_F(HierarchyRowsTest, AnotherSubObjectKeepsTheLaterChoicesThatStillHold) {
  Install("S2");
  ASSERT_EQ(Path(hrec), (std::vector<std::string>{"Exp", "S2", "B2", "U"}));
  // The sub-object row of B2 lists S2's blocks B2 and B3.
  ChooseAt(PopUpCorner(2), 1, 2);
  EXPECT_EQ(Path(InstalledHierarchy()), (std::vector<std::string>{"Exp", "S2", "B3", "T"}))
      << "U is no trial type of B3";
  // B3 is now the item shown, so the press starts from item 2. U comes first in B2's list, but a
  // later choice that is still valid wins over the first entry.
  ChooseAt(PopUpCorner(2), 2, 1);
  EXPECT_EQ(Path(InstalledHierarchy()), (std::vector<std::string>{"Exp", "S2", "B2", "T"}))
      << "T is still a trial type of B2 and stays chosen";
  EXPECT_EQ(changeCalls, 2);
  CloseHierarchy();
}

TEST_F(HierarchyRowsTest, AnotherLevelBecomesTheFactorsCurrentLevel) {
  Install("T");
  EntryRef* levels = LocateAttrib(Ref("F"), "Levels");
  ASSERT_NE(levels, nullptr);
  EXPECT_GE(GetCurrentIndex(levels), 1) << "the rows give the list a current index";
  const short shown = GetCurrentIndex(levels);
  // Picks a level other than the one shown: 1 and 2 lead to 3, and 3 leads to 1. Choosing the
  // shown level again would prove nothing.
  const short other = static_cast<short>(shown == 3 ? 1 : 3);
  // Row 4 is the factor row, right after the four path rows 0 to 3.
  ChooseAt(PopUpCorner(4, true, 4), shown, other);
  EXPECT_EQ(GetCurrentIndex(levels), other);
  EXPECT_EQ(changeCalls, 1);
  EXPECT_EQ(Path(InstalledHierarchy()), (std::vector<std::string>{"Exp", "S1", "B1", "T"})) << "the path stays";
  CloseHierarchy();
}

TEST_F(HierarchyRowsTest, TheScrollBarReachesTheLastRowsOfASmallWindow) {
  Install("T");
  SizeWindow(window, 200, 66, true);
  // Shrunk by the grow box, the scroll bar follows the edges.
  const Point corner = Global(window, Point{62, 196});
  const UInt32 now = TickCount();
  input->MouseDown(corner, 0, 0);
  input->MoveMouse(Point{static_cast<short>(corner.v - 10), corner.h}, now + 2);
  input->MouseUp(Point{static_cast<short>(corner.v - 10), corner.h}, now + 4);
  EventRecord event{};
  event.what = mouseDown;
  event.where = corner;
  WindowProcs(window)->EventProc(window, &event);
  FlushEvents(everyEvent, 0);
  const Rect port = window->portRect;
  ASSERT_EQ(port.bottom, 56);
  ControlHandle bar = nullptr;
  // Looks up the scroll bar by a point 7 pixels in from the right edge, as the test holds no
  // handle to it.
  FindControl(Point{30, static_cast<short>(port.right - 7)}, window, &bar);
  ASSERT_NE(bar, nullptr);
  Rect bounds{};
  GetControlBounds(bar, &bounds);
  // The bar overlaps the window's edge by one pixel on the right and stops 14 pixels above the
  // bottom, leaving room for the grow box.
  EXPECT_EQ(bounds.right, port.right + 1);
  EXPECT_EQ(bounds.bottom, port.bottom - 14);
  // The maximum counts in steps of 22 pixels. The factor row is 44 high and so counts as two: 4 +
  // 2 = 6, less 56 / 22 = 2 whole rows in view, gives 4.
  EXPECT_EQ(GetControlMaximum(bar), 4 + 2 - 56 / 22) << "four path rows, the factor row twice, less two that fit";
  CloseHierarchy();
}

// The block B holds the table template TT and the plain trial type P.
const Strings kTable = {
    "Experiments:: Exp",
    "Exp::",  "\tBlocks: B",
    "B::",    "\tTrialTypes: TT P",
    "TT::",   "\tFactorTable: x",
    "P:: x",
    "BuilderData::",
    "\tExp:", "\t\tObjectType:> Experiment",
    "\tB:",   "\t\tObjectType:> Block", "\t\tLinks:> Exp",
    "\tTT:",  "\t\tObjectType:> TrialType", "\t\tLinks:> B",
    "\tP:",   "\t\tObjectType:> TrialType", "\t\tLinks:> B",
};

bool WindowsItemEnabled(short item) {
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  // A missing menu reads as a disabled item, so an expected true also proves that the menu is in
  // place.
  return menu && IsMenuItemEnabled(menu, item);
}

// The palette follows the installed path: a path with a table template opens it, one without
// closes it, and the last close of the hierarchy window takes it along.
TEST_F(HierarchyWindowTest, ThePaletteShowsThePathsTableTemplateAndGoesWithTheLastEditor) {
  OpenLines(kTable);
  MenuHandle windows = NewMenu(kWindowsMenu, reinterpret_cast<const unsigned char*>("\x07" "Windows"));
  // Semicolons separate the items, so these 11 characters (0x0b) make six items. The literal is
  // split so that the digit 1 is not read into the escape. Item 5 follows the hierarchy window and
  // item 6 the palette.
  AppendMenu(windows, reinterpret_cast<const unsigned char*>("\x0b" "1;2;3;4;5;6"));
  // GetMenuHandle searches the menu list, so the menu has to be inserted before the windows start
  // enabling its items.
  InsertMenu(windows, 0);
  hrec = GetHierarchy(Ref("TT"), nullptr, 0, nullptr);
  HierRec* plain = GetHierarchy(Ref("P"), nullptr, 0, nullptr);
  options.hierarchyOpen = 1;
  options.factorTableOpen = 1;
  SetUpHierarchy();
  InstallHierarchy(Ref("TT"), hrec, nullptr, nullptr);
  WindowPtr palette = FactorTablePalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_NE(HierTableInPath(hrec)->tableData, nullptr) << "the table's view is kept in its link";
  EXPECT_TRUE(WindowsItemEnabled(6));
  SelectWindow(palette);
  DrawDialog(GetDialogFromWindow(palette));
  ExpectGoldenWindow(palette, MENTOVA_TEST_FIXTURES, "factor-table-palette.png");

  const Rect shown = Bounds(palette);
  ToggleFactorTableView();
  EXPECT_EQ(Bounds(palette).top - shown.top, VelmarEnv.screen.bottom) << "put away off the screen";
  EXPECT_EQ(options.factorTableOpen, 0);
  ToggleFactorTableView();
  EXPECT_EQ(Bounds(palette).top, shown.top);
  TemporarilyHideHierarchy();
  EXPECT_EQ(Bounds(palette).top - shown.top, VelmarEnv.screen.bottom) << "hidden with the hierarchy window";
  InstallHierarchy(Ref("TT"), hrec, nullptr, nullptr);
  EXPECT_EQ(Bounds(palette).top, shown.top) << "the next installation brings it back";
  EXPECT_EQ(FactorTablePalette(), palette) << "the same palette serves the next installation";

  // A size unlike the usual one, so that the stored values and the reopened palette can be told
  // from a default. It is stored when the next installation closes the palette.
  SizeWindow(palette, 150, 120, false);
  InstallHierarchy(Ref("P"), plain, nullptr, nullptr);
  EXPECT_EQ(FactorTablePalette(), nullptr) << "a path without a table template closes it";
  EXPECT_FALSE(WindowsItemEnabled(6));
  short w = 0, h = 0;
  ASSERT_TRUE(GetHierarchyWindowSize(kFactorTablePosID, &w, &h));
  EXPECT_EQ(w, 150);
  EXPECT_EQ(h, 120);

  InstallHierarchy(Ref("TT"), hrec, nullptr, nullptr);
  // The old palette pointer went dead when the palette closed, so the new window is fetched
  // afresh.
  ASSERT_NE(FactorTablePalette(), nullptr);
  EXPECT_EQ(FactorTablePalette()->portRect.right, 150) << "reopened at its stored size";
  CloseHierarchy();
  EXPECT_EQ(FactorTablePalette(), nullptr) << "closed with the hierarchy window";
  EXPECT_FALSE(WindowsItemEnabled(5));
  TossHierarchy(plain);
  // The menu leaves the menu list before it is disposed of; otherwise the list would keep a handle
  // to freed memory.
  DeleteMenu(kWindowsMenu);
  DisposeMenu(windows);
}

TEST_F(HierarchyWindowTest, APreviewHandsTheOneChosenCellToTheTrialsBuilder) {
  OpenLines(kTable);
  hrec = GetHierarchy(Ref("TT"), nullptr, 0, nullptr);
  SetUpHierarchy();
  InstallHierarchy(Ref("TT"), hrec, nullptr, nullptr);
  // Neither outputDest nor outputs is set yet, so the table must stay off and carry no labels,
  // whatever flags the call passes.
  DoRunWithHierarchy(2, 1, 1, 1, 1);
  EXPECT_EQ(LastPreviewTable().tableOn, 0) << "no destination, no cells";
  EXPECT_EQ(LastPreviewTable().tableLabels, nullptr);

  hrec->outputDest = Ref("TT");
  UntrashRef(hrec->outputDest);
  hrec->outputs = InitZYMList(sizeof(CrossingDestRec), structure, 2);
  hrec->outputNameList = InitZYMList(0, Cstring, 2);
  // The literal is split because a is a hex digit and would otherwise join the escape before it.
  AddToZYMList(hrec->outputNameList, "\x01" "a", 0);
  CrossingDestRec cell{0, 1, "a"};
  AddToZYMList(hrec->outputs, &cell, 0);
  DoRunWithHierarchy(2, 0, 1, 0, 1);
  EXPECT_EQ(LastPreviewTable().tableOn, 1);
  // The very list of the path is handed over, not a copy, so the path must outlive the use of
  // these labels.
  EXPECT_EQ(LastPreviewTable().tableLabels, hrec->outputNameList);
  EXPECT_EQ(LastPreviewTable().groupOn, 0);
  EXPECT_EQ(LastPreviewTable().blockOn, 1);
  CloseHierarchy();
}

// The factor trials builder holds the installed path's table while the
// window lives, loses it for ordinary runs, and is let go by the last close
// as often as it was held.
TEST_F(HierarchyWindowTest, TheTrialsBuilderHoldsThePathWhileTheWindowLives) {
  using factor::externedMode;
  using factor::factorStateFuncs;
  // The registry is filled before the hold count of 'FACT' is taken and before the window is set
  // up.
  ReadAvailableQorExtensions();
  OpenLines(kPath);
  hrec = GetHierarchy(Ref("T"), nullptr, 0, nullptr);
  HierRec* other = GetHierarchy(Ref("B"), nullptr, 0, nullptr);
  // Taken as a baseline, so the last check holds even if something else already has a hold on the
  // extension.
  const SInt16 heldBefore = IsQORXSecured('FACT');
  SetUpHierarchy();
  InstallHierarchy(Ref("T"), hrec, nullptr, nullptr);
  ASSERT_EQ(externedMode, 1);
  ASSERT_NE(factorStateFuncs, nullptr);
  // The builder asks for blocks through this table, which leads to the same HierBlock that answers
  // for the installed path.
  EXPECT_EQ(factorStateFuncs->BlockFunc, HierBlock);
  // Repeats an installation and nests a temporary one on purpose: if any of these took a hold
  // without giving it back, the final count would differ from heldBefore.
  InstallHierarchy(Ref("T"), hrec, nullptr, nullptr);
  TempInstallHier(Ref("B"), other);
  RemoveTempHier();
  EXPECT_EQ(externedMode, 1) << "the installed path's table is back";
  SuspendGhostWindows();
  EXPECT_EQ(externedMode, 0) << "an ordinary run goes by the whole design";
  ResumeGhostWindows();
  EXPECT_EQ(externedMode, 1);
  EXPECT_NE(IsQORXSecured('FACT'), 0);
  CloseHierarchy();
  EXPECT_EQ(externedMode, 0);
  EXPECT_EQ(IsQORXSecured('FACT'), heldBefore) << "released as often as it was held";
  TossHierarchy(other);
}

}  // namespace
