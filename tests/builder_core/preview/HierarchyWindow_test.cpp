// The hierarchy window: its life across editors, putting it away, the
// sizes kept in 'hpos', the path procedures of the trials builder, and the
// preview run's refusal of several table cells.
#include "builder_core/preview/HierarchyWindow.h"

#include <filesystem>
#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_core/preview/PreviewRuns.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/memory/Memory.h"
#include "platform/screen/GoldenImage.h"
#include "platform/resources/Resources.h"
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

class HierarchyWindowTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    options = OptionRecord{};
    home = std::filesystem::temp_directory_path() / ("hpos-" + std::to_string(::getpid()) + ".rsrc");
    std::filesystem::remove(home);
    CreateResFilePath(home.c_str());
    HomeResource = OpenResFilePath(home.c_str(), fsRdWrPerm);
    ASSERT_GT(HomeResource, 0);
  }
  void TearDown() override {
    while (HierarchyWindow()) CloseHierarchy();
    TossHierarchy(hrec);
    CloseResFile(HomeResource);
    HomeResource = -1;
    std::filesystem::remove(home);
    BuilderWindowTest::TearDown();
  }
  static Rect Bounds(WindowPtr w) {
    Rect b{};
    GetWindowBounds(w, kWindowContentRgn, &b);
    return b;
  }
  std::filesystem::path home;
  HierRec* hrec = nullptr;
};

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
  EXPECT_EQ(HierTrial(Ref("B"), &trial), -1);
  EXPECT_TRUE(ReferenceSameEntry(trial, Ref("T")));
  EXPECT_EQ(HierTrial(Ref("B"), nullptr), 0) << "T is the block's first trial type";
  SInt16 found = 9;
  EXPECT_TRUE(ReferenceSameEntry(HierGroup(Ref("Exp"), &found, nullptr), Ref("Exp")));
  EXPECT_EQ(found, 0) << "no group below the experiment";
  CloseHierarchy();
  EXPECT_EQ(HierarchyWindow(), nullptr) << "the last close removes the window";
}

TEST_F(HierarchyWindowTest, SwitchingEditorsKeepsTheWindowAndPuttingItAwayMovesItByTheScreenHeight) {
  OpenLines(kPath);
  hrec = GetHierarchy(Ref("B"), nullptr, 0, nullptr);
  WindowPtr one = reinterpret_cast<WindowPtr>(intptr_t{0x10});
  WindowPtr two = reinterpret_cast<WindowPtr>(intptr_t{0x20});
  SetUpHierarchy();
  SetUpHierarchy();
  options.hierarchyOpen = 1;
  InstallHierarchy(Ref("B"), hrec, one, nullptr);
  WindowPtr window = HierarchyWindow();
  ASSERT_NE(window, nullptr);
  RemoveHierarchy(one);
  InstallHierarchy(Ref("B"), hrec, two, nullptr);
  RemoveHierarchy(one);
  EXPECT_EQ(HierarchyOwner(), two) << "a stale removal is ignored";
  WindowProcs(window)->NeedTimeProc(window);
  EXPECT_EQ(HierarchyWindow(), window) << "the activation cancelled the scheduled close";

  const Rect shown = Bounds(window);
  ToggleHierarchyView();
  EXPECT_EQ(options.hierarchyOpen, 0);
  EXPECT_EQ(Bounds(window).top - shown.top, VelmarEnv.screen.bottom);
  ToggleHierarchyView();
  EXPECT_EQ(Bounds(window).top, shown.top);

  RemoveHierarchy(two);
  WindowProcs(window)->NeedTimeProc(window);
  EXPECT_EQ(HierarchyWindow(), nullptr) << "closed at the idle turn";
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
  SelectWindow(window);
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
  TemporarilyHideHierarchy();
  EXPECT_EQ(Bounds(window).top - shown.top, VelmarEnv.screen.bottom) << "moved once";
  InstallHierarchy(Ref("T"), hrec, nullptr, nullptr);
  EXPECT_EQ(Bounds(window).top, shown.top);
  CloseHierarchy();
  TossHierarchy(other);
}

TEST_F(HierarchyWindowTest, SizesAreKeptAsTwoBigEndianShorts) {
  short w = 0, h = 0;
  EXPECT_FALSE(GetHierarchyWindowSize(kHierarchyPosID, &w, &h));
  PutHierarchyWindowSize(kHierarchyPosID, 300, 0x0102);
  Handle stored = Get1Resource('hpos', kHierarchyPosID);
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(GetHandleSize(stored), 4);
  const auto* p = reinterpret_cast<const UInt8*>(*stored);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0x01, 0x2C, 0x01, 0x02}));
  ASSERT_TRUE(GetHierarchyWindowSize(kHierarchyPosID, &w, &h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 0x0102);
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
  AddToZYMList(hrec->outputs, &cell, 0);
  const size_t before = seen().size();
  DoRunWithHierarchy(3, 1, 1, 0, 0);
  ASSERT_GT(seen().size(), before);
  std::string all;
  for (size_t i = before; i < seen().size(); i++) all += seen()[i].text + "|";
  EXPECT_EQ(seen().back().text, BuilderString(_msg_BAD_CELL_SEL)) << all;
  CloseHierarchy();
}

}  // namespace
