// The criteria window of a group: one row per grouping criterion with the
// group's value or the unknown word, the title, re-reading and closing at
// the idle pass, asking a criterion (one step) and following a resize.
#include <cstring>
#include <string>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "builder_factors/setup/GroupingCriteria.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "script/edit/EditInterface.h"
#include "script/read/EntryTable.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/windows/RefWindows.h"

namespace {

using edit_test::Strings;

// Opens a small experiment with one group, brings up the criteria window of that group and reads
// its list back as pairs of label and value. The tests then change the script or the window, call
// the idle pass, the asking of a criterion or the resize directly, and read the list again. A new
// window comes first in the window list, which is where the tests take it from. The undo step is
// cleared after the windows are closed and before the base teardown.
class CriteriaWindowTest : public BuilderWindowTest {
 protected:
  void TearDown() override {
    for (WindowPtr w = GetWindowList(); w;) {
      // The next window is fetched before this one may be closed, as it could not be reached from
      // a closed window.
      WindowPtr next = GetNextWindow(w);
      if (GetCriteriaData(w)) CloseCriteriaDialog(w);
      w = next;
    }
    ClearScriptUndo();
    BuilderWindowTest::TearDown();
  }
  // Group G1 asks Age 20; Sex has no value in it.
  CriteriaData* Open(const char* specs = "\tGroupSpecs: Age @Age Sex @Sex") {
    OpenLines({"Experiments:: Exp", "Exp::", "\tGroups: G1", "G1:: 1", "\tCriteria:", "\t\tAge:> 20",
               "\t\t\t@:>> Age", "Age:: 30", "Sex:: \"f\"", "SubjectNumAndGroup:: 1", specs, "BuilderData::"});
    // Null means that a new window was made; a second call for the same group answers with
    // something other than null.
    EXPECT_EQ(DoCriteriaDialog(Ref("G1")), nullptr) << "a new window";
    return GetCriteriaData(GetRefWindow(Ref("G1"), kCriteriaWindowCode, 0));
  }
  static Strings Rows(CriteriaData* d) {
    Strings out;
    for (short i = 0; i < (**d->list).dataBounds.bottom; ++i) {
      char cell[256];
      // Set again for each row, because LGetCell replaces it with the length of the cell it has
      // read.
      int16_t len = sizeof cell;
      LGetCell(cell, &len, Cell{i, 0}, d->list);
      out.emplace_back(cell);
      // A cell holds two C strings in a row, the label and the value. For "Age:" the value starts
      // at 4 + 1 = 5, just past the label's closing zero.
      out.emplace_back(cell + std::strlen(cell) + 1);
    }
    return out;
  }
};

TEST_F(CriteriaWindowTest, EachCriterionShowsTheGroupsValue) {
  CriteriaData* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Rows(d), (Strings{"Age:", "20", "Sex:", BuilderString(_str_UNKNOWN)}));
  Str255 title{};
  GetWTitle(GetWindowList(), title);
  EXPECT_EQ(PStringToString(title), "Criteria for G1");
  EXPECT_NE(DoCriteriaDialog(Ref("G1")), nullptr) << "the open window is brought forward";
  LSetSelect(true, Cell{0, 0}, d->list);
  {
    // DrawDialog draws into the current port, so the window's port is set for the length of this
    // block.
    PortSwitch port(GetWindowList());
    DrawDialog(GetDialogFromWindow(GetWindowList()));
  }
  ExpectGoldenWindow(GetWindowList(), MENTOVA_TEST_FIXTURES, "criteria.png");
}

TEST_F(CriteriaWindowTest, WithoutCriteriaThereAreNoRows) {
  CriteriaData* d = Open("\tGroupSpecs:");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Rows(d), Strings{});
}

TEST_F(CriteriaWindowTest, TheIdlePassReReadsAndClosesWithTheGroup) {
  CriteriaData* d = Open();
  ASSERT_NE(d, nullptr);
  WindowPtr wind = GetWindowList();
  char f[] = "f";
  // Sex gets a value under the group's criteria while the window is open, and the pass has to put
  // it in place of the unknown word.
  SetOrAddATok(LocateOrCreateAttrib(Ref("G1>>Criteria"), "Sex"), 0, f);
  CriteriaBackground(wind);
  EXPECT_EQ(Rows(d), (Strings{"Age:", "20", "Sex:", "f"}));
  char g1[] = "G1";
  DeleteEntry(g1);
  CriteriaBackground(wind);
  EXPECT_EQ(GetCriteriaData(wind), nullptr);
}

TEST_F(CriteriaWindowTest, AskingACriterionCompletesItAsOneStep) {
  CriteriaData* d = Open();
  ASSERT_NE(d, nullptr);
  WindowPtr wind = GetWindowList();
  const std::string before = Definition("G1");
  // Row 1 is Sex, the criterion that has no entry under the group yet, so asking it has to make
  // one.
  LSetSelect(true, Cell{1, 0}, d->list);
  DoSelectedCriterion(wind);
  EXPECT_EQ(Values("G1>>Criteria>>Sex>>@"), (Strings{"Sex"}));
  ASSERT_TRUE(CanScriptUndo(GetDialogFromWindow(wind), nullptr));
  DoScriptUndo(GetDialogFromWindow(wind));
  // The whole definition is compared, so an attribute left behind by the undo would show.
  EXPECT_EQ(Definition("G1"), before);
}

TEST_F(CriteriaWindowTest, TheListFollowsTheWindowsSize) {
  CriteriaData* d = Open();
  ASSERT_NE(d, nullptr);
  WindowPtr wind = GetWindowList();
  // Copied before the resize, since the list's own rectangle changes with it.
  const Rect view = (**d->list).rView;
  SizeWindow(wind, static_cast<short>(wind->portRect.right + 40), static_cast<short>(wind->portRect.bottom + 30),
             true);
  // A grow-box press released at once keeps the size given.
  ZoomCriteria(wind, inGrow, Point{0, 0});
  const Rect after = (**d->list).rView;
  EXPECT_EQ(after.right - after.left, view.right - view.left + 40);
  EXPECT_EQ(after.bottom - after.top, view.bottom - view.top + 30);
}

}  // namespace
