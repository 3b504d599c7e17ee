// A trial type whose window writes into factor-table cells: a new event
// occurs only in the edited cells, an imported one is switched on there,
// and a deleted one leaves the trial only when every cell has it off.
#include <gtest/gtest.h>

#include "TrialFixture.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_layout/trial/TrialEvents.h"
#include "foundations/lists/ListUtils.h"

namespace {

using edit_test::Strings;

class TrialCellsTest : public TrialTest {
 protected:
  // T as a table template whose window edits the cells named.
  WindowPtr OpenOnCells(const std::vector<std::string>& cells, const Strings& values = {}) {
    Strings trialLines = {"FactorTable: x", "CrossingValues:"};
    trialLines.insert(trialLines.end(), values.begin(), values.end());
    OpenTrial({{"A", {"EventType: Text", "Duration: 100"}}, {"B", {"EventType: Text", "Duration: 100"}}}, {}, "T",
              trialLines);
    HierRec* hrec = GetHierarchy(Ref("T"), nullptr, 0, nullptr);
    UpdateRedirectionEntry(hrec, kTableTemplateIcon);
    // Each cell one name after its leading byte, as the grid hands them.
    ZYMList names = InitZYMList(0, Cstring, 4);
    ZYMList recs = InitZYMList(sizeof(CrossingDestRec), structure, 4);
    for (const std::string& cell : cells) {
      CrossingDestRec rec{};
      rec.start = names->count;
      rec.count = 1;
      std::snprintf(rec.display, sizeof rec.display, "%s", cell.c_str());
      const std::string item = "\x01" + cell;
      AddToZYMList(names, item.c_str(), 0);
      AddToZYMList(recs, &rec, 0);
    }
    hrec->outputNameList = names;
    hrec->outputs = recs;
    DoTrialDialog(Ref("T"), hrec);
    return GetRefWindow(Ref("T"), kTrialWindowCode, 0);
  }
};

TEST_F(TrialCellsTest, ANewEventIsOmittedEverywhereButTheEditedCells) {
  WindowPtr w = OpenOnCells({"X", "Y"});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(HierWritingToGrid(GetTrialWindow(w)->hrec));
  TrialEdit(w, edit_New, 0);
  const Strings events = Values("T>>Events");
  ASSERT_EQ(events.size(), 3u);
  const std::string onset = "T>>CrossingValues>>" + events[2] + ">>Onset";
  EXPECT_EQ(Values(onset + ">>_"), Strings{"OMIT"});
  for (const char* cell : {"X", "Y"}) EXPECT_EQ(Values(onset + ">>" + cell), Strings{}) << cell;
}

TEST_F(TrialCellsTest, DeletingSwitchesTheCellOffAndLeavesOnlyWhenAllAreOff) {
  WindowPtr w = OpenOnCells({"X"}, {"\tA:>", "\t\tOnset:>> ", "\t\t\t_:>>> OMIT", "\t\t\tY:>>> OMIT",
                                    "\t\t\tX:>>> 5 after end of START"});
  ASSERT_NE(w, nullptr);
  Select({"A", "B"});
  TrialEdit(w, edit_Clear, 0);
  // B is now off in X but on elsewhere: it stays.
  EXPECT_EQ(Values("T>>CrossingValues>>B>>Onset>>X"), Strings{"OMIT"});
  // A is off in "_", X and Y: it leaves, and its cells with it.
  EXPECT_EQ(Values("T>>Events"), Strings{"B"});
  EXPECT_EQ(Ref("T>>CrossingValues>>A"), nullptr);
}

}  // namespace
