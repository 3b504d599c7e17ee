// The action-type chooser: the pull-down with and without action types,
// the modal dialog's OK and Cancel, and the 'GACT' editor's token number.
#include "builder_layout/choosers/ActionTypeChooser.h"

#include <cstring>
#include <string>
#include <vector>

#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogsTestSupport.h"

namespace {

using edit_test::Strings;

class ActionTypeTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    types.assign(3, TypeDesc{});
    const char* names[] = {"Beep", "Wait", "SendMark"};
    for (int i = 0; i < 3; ++i) std::snprintf(types[i].name, sizeof types[i].name, "%s", names[i]);
    // The global table points into the fixture's vector, so TearDown clears the pointer and the
    // count before the vector is destroyed.
    sbActions = types.data();
    sbActionCount = 3;
  }
  void TearDown() override {
    sbActions = nullptr;
    sbActionCount = 0;
    BuilderWindowTest::TearDown();
  }
  // Gives a global point halfway down the item, moved by `dv`, and 10 pixels in from its left
  // edge.
  static Point ItemPoint(WindowPtr w, short item, short dv = 0) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    return Global(w, Point{static_cast<short>((r.top + r.bottom) / 2 + dv), static_cast<short>(r.left + 10)});
  }
  // Presses the pop-up showing item `current` and lets go over `choice`.
  void ChoosePopUp(WindowPtr w, short current, short choice) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), kGaPopUp, &r);
    const Point press = ItemPoint(w, kGaPopUp);
    const Point top = Global(w, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    // Lines are 16 pixels apart and the current one lies over the box: from item 1 to item 3 is 2
    // * 16 + 8 = 40 pixels below the top.
    const Point over{static_cast<short>(top.v + (choice - current) * 16 + 8), static_cast<short>(top.h + 10)};
    const UInt32 now = TickCount();
    input->MouseDown(press, 0, now + 2);
    input->MoveMouse(over, now + 6);
    input->MouseUp(over, now + 10);
  }
  std::vector<TypeDesc> types;
  LaterSteps later;
};

TEST_F(ActionTypeTest, ModalFormGivesTheTypeShownAfterOKAndNothingAfterCancel) {
  OpenLines({"E:: 1"});
  // The dialog keeps control until it ends, so the steps are planned before the call. The pop-up's
  // last event comes about 13 ticks in, and the step at 30 finds the choice already made.
  later.At(TickCount() + 3, [&] { ChoosePopUp(FrontWindow(), 1, 3); });
  later.At(TickCount() + 30, [&] {
    ExpectGoldenWindow(FrontWindow(), MENTOVA_TEST_FIXTURES, "action-type.png");
    input->Click(ItemPoint(FrontWindow(), kGaOK), 0, TickCount() + 2, 1);
  });
  // The marker shows whether the buffer was written: OK replaces it, and a cancel must leave it
  // alone.
  char name[256] = "untouched";
  EXPECT_EQ(GetNewActionName(name, 0), 1);
  EXPECT_STREQ(name, "SendMark");
  EXPECT_EQ(gaMenu, nullptr) << "the menu goes with the dialog";

  // Command-period cancels the dialog.
  later.At(TickCount() + 3, [&] { input->PressKey(47, cmdKey, TickCount() + 2, 1); });
  std::strcpy(name, "untouched");
  EXPECT_EQ(GetNewActionName(name, 0), 0);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(ActionTypeTest, PullDownPopsFromItemFourOfTheFrontDialog) {
  OpenLines({"E:: 1"});
  // The user item has to be the fourth one added, because the pull-down takes its place from item
  // 4 of the front dialog.
  ItemList items;
  items.Add(btnCtrl + ctrlItem, Rect{10, 10, 30, 80}, "OK")
      .Add(btnCtrl + ctrlItem, Rect{10, 90, 30, 160}, "Cancel")
      .Add(statText, Rect{40, 10, 56, 100}, "x")
      .Add(userItem, Rect{60, 20, 76, 120});
  const Rect r{100, 100, 300, 400};
  DialogPtr d = NewColorDialog(nullptr, &r, PStr("Actions"), true, documentProc, kFirstWindowOfClass, true, 0,
                               items.Make());
  SelectWindow(d);
  Rect box{};
  GetDItemRect(d, kGaIconBox, &box);
  const Point press = Global(d, Point{static_cast<short>(box.top + 8), static_cast<short>(box.left + 10)});
  // The box is 16 high and the press is at its middle. Adding 8 reaches the bottom edge, 2 the
  // gap, 16 passes the first line and 8 lands in the middle of the second: 34 pixels below the
  // press.
  const Point second{static_cast<short>(press.v + (box.bottom - box.top) / 2 + 2 + 16 + 8), static_cast<short>(press.h)};
  // The events are queued before the call, which picks them up while it tracks the menu.
  input->MouseDown(press, 0, TickCount() + 1);
  input->MoveMouse(second, TickCount() + 4);
  input->MouseUp(second, TickCount() + 8);
  clock_test::AdvanceTicks(2);
  char name[256] = "untouched";
  // In this form the result is the number of the chosen item; the modal form gave 1 although the
  // third type was chosen.
  EXPECT_EQ(GetNewActionName(name, 1), 2);
  EXPECT_STREQ(name, "Wait");

  // With a count of 0 both forms return at once, so no input is queued for them.
  sbActionCount = 0;
  std::strcpy(name, "untouched");
  EXPECT_EQ(GetNewActionName(name, 1), 0) << "no action types: nothing offered";
  EXPECT_EQ(GetNewActionName(name, 0), 0);
  EXPECT_STREQ(name, "untouched");
}

TEST_F(ActionTypeTest, GactWritesTheTokenItsMessageNumbers) {
  struct Case {
    const char* message;
    bool ok;
    Strings after;
  };
  // Token numbers count from 0, so "3" is one past the last of three values and appends. A
  // missing, unreadable or negative number falls back to token 0. The last case cancels, so the
  // values stay.
  const Case cases[] = {{"3", true, {"a", "b", "c", "Beep"}},
                        {nullptr, true, {"Beep", "b", "c"}},
                        {"no number", true, {"Beep", "b", "c"}},
                        {"-2", true, {"Beep", "b", "c"}},
                        {"1", false, {"a", "b", "c"}}};
  for (const Case& c : cases) {
    // The line is set up afresh for each case, since the case before may have replaced a token.
    OpenLines({"E:: a, b, c"});
    later.At(TickCount() + 3, [&] {
      input->Click(ItemPoint(FrontWindow(), c.ok ? kGaOK : kGaCancel), 0, TickCount() + 2, 1);
    });
    DoGetActionDialog(Ref("E"), c.message);
    EXPECT_EQ(Values("E"), c.after) << (c.message ? c.message : "(none)");
  }
}

}  // namespace
