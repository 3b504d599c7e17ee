// The status pop-up of the selected value: picking the status it has asks
// for the value editor and changes nothing; a new status whose editor
// changes nothing leaves the script as it was, with no step to undo.
#include <string>
#include <vector>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/values/StatusMenus.h"
#include "builder_factors/factor/FactorEditing.h"
#include "builder_factors/factor/FactorFixture.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"

namespace {

using namespace factor_test;

constexpr short kItemHeight = 16;
constexpr short kEntryLinkCancel = 6;

const Strings kFactor = Join({
    {"F::", "\tIsList: 1", "\tLevels: A B", "\tColor: red blue", "BuilderData::"},
    FactorData("F", "Color ;"),
});

class StatusTest : public FactorTest {
 protected:
  // Presses the status pop-up and lets go over item `target` of the menu,
  // which opens with item `current` under the mouse.
  void PickStatus(WindowPtr w, short current, short target) {
    // The pair shows with exactly one level and an attribute selected.
    CheckFactorMenuEnables(D(w), nullptr);
    ASSERT_TRUE(IsShownDItem(GetDialogFromWindow(w), fw_Status));
    DrawDialog(GetDialogFromWindow(w));
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), fw_Status, &r);
    const Point press = Global(w, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)});
    const Point top = Global(w, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    const Point over{static_cast<short>(top.v + (target - current) * kItemHeight + kItemHeight / 2),
                     static_cast<short>(top.h + 10)};
    const UInt32 at = TickCount() + 1;
    input->MouseDown(press, 0, at);
    input->MoveMouse(over, at + 3);
    input->MouseUp(over, at + 6);
    clock_test::AdvanceTicks(2);
  }
  LaterSteps later;
};

TEST_F(StatusTest, PickingTheCurrentStatusAsksForTheEditorAndWritesNothing) {
  OpenLines(kFactor);
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Show(w);
  Select(w, {0}, 0);
  ASSERT_EQ(ValueStatus(w, 0, 0), assignedStatus);
  const std::string before = Definition("F");
  PickStatus(w, sm_assigned, sm_assigned);
  EXPECT_EQ(DoStatusMenuChange(w, Point{0, 0}, fw_Status), 1);
  EXPECT_EQ(Definition("F"), before);
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(w), nullptr));
}

TEST_F(StatusTest, ANewStatusWhoseEditorChangesNothingLeavesNoTrace) {
  OpenLines(kFactor);
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Show(w);
  Select(w, {1}, 0);
  const std::string before = Definition("F");
  bool asked = false;
  later.At(TickCount() + 20, [&] {
    asked = true;
    DialogPtr d = GetDialogFromWindow(FrontWindow());
    input->Click(ItemCentre(d, kEntryLinkCancel), 0, TickCount() + 2, 1);
  });
  PickStatus(w, sm_assigned, sm_external);
  EXPECT_EQ(DoStatusMenuChange(w, Point{0, 0}, fw_Status), 0);
  EXPECT_TRUE(asked) << "the link editor came up";
  EXPECT_EQ(Definition("F"), before);
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(w), nullptr)) << "the undone step is forgotten";
}

}  // namespace
