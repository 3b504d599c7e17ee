// The check-box kind: which boxes the value turns on, and the value's form
// as set-up and every hit write it back: names of boxes that are on, off
// values of those that are off, other tokens kept in place only with
// "LeaveOthers".
#include "KernalTestSupport.h"
#include "toolkit/kernel/ChoiceParts.h"

namespace {

using namespace kernal_fixture;

// Checks both directions between a value's tokens and its check boxes: which boxes the tokens turn
// on, and which tokens the boxes write back. Set-up already rewrites the value, so a dialog that
// is merely opened can change the script. Boxes reads the states from the dialog and the inherited
// Values reads the tokens from the script; after a click or a change to the script, Pump has to
// run before either is read.
class CheckboxPartsTest : public KernalTest {
 protected:
  static std::vector<SInt16> Boxes(DialogPtr d) {
    std::vector<SInt16> out;
    ItemSet* set = SetOf(d, 0);
    for (SInt16 i = 0; i < set->itemCount; ++i)
      out.push_back(GetControlValue(reinterpret_cast<ControlHandle>(GetDItemCtl(d, set->itemIds[i]))));
    return out;
  }
};

TEST_F(CheckboxPartsTest, SetUpWritesTheValueInTheBoxesForm) {
  struct Case {
    const char* name;
    Strings attributes;
    const char* value;
    std::vector<SInt16> boxes;
    Strings written;
  };
  // Without "LeaveOthers" two boxes look at two tokens: " 7 8 X" leaves X off, and the X is gone
  // from the written value. With it, other tokens do not use up the boxes' share, so in " 7 8 Y"
  // the third token still turns Y on.
  const Case cases[] = {
      {"off values stand for boxes that are off", {"\tOffValues: noX noY"}, " X", {1, 0}, {"X", "noY"}},
      {"a missing off value is the empty text", {"\tOffValues: noX"}, " Y", {0, 1}, {"noX", "Y"}},
      {"other tokens keep their places", {"\tLeaveOthers: yes"}, " 7 X", {1, 0}, {"7", "X"}},
      {"without LeaveOthers the boxes write over them", {}, " 7 X", {1, 0}, {"X"}},
      {"only as many tokens as boxes are looked at", {}, " 7 8 X", {0, 0}, {"7", "8"}},
      {"a name twice is written once", {}, " Y Y", {0, 1}, {"Y"}},
      {"others among the boxes' tokens are passed over", {"\tLeaveOthers: yes"}, " 7 8 Y", {0, 1}, {"7", "8", "Y"}},
  };
  Strings lines;
  // The cases share one script, as entries V0, V1 and so on, because it is opened once, before the
  // first dialog runs.
  for (size_t i = 0; i < std::size(cases); ++i) {
    lines.push_back("V" + std::to_string(i) + "::" + cases[i].value);
    lines.push_back("\tAsync: yes");
    lines.push_back("\tCheckboxes: X Y");
    for (const std::string& a : cases[i].attributes) lines.push_back(a);
  }
  OpenLines(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string name = "V" + std::to_string(i);
    DialogPtr d = RunAsync(name, Parts({{_CHECKBOXES_, name.c_str()}}));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Boxes(d), cases[i].boxes);
    EXPECT_EQ(Values(name), cases[i].written);
    EXPECT_EQ(AsyncStdClose(d), 1);
  }
}

TEST_F(CheckboxPartsTest, AHitTogglesItsBoxAndRewritesTheValue) {
  OpenLines({"Leave:: 7 X", "\tAsync: yes", "\tCheckboxes: X Y", "\tLeaveOthers: yes",
             "Off:: X noY", "\tAsync: yes", "\tCheckboxes: X Y", "\tOffValues: noX noY"});
  DialogPtr d = RunAsync("Leave", Parts({{_CHECKBOXES_, "Leave"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(BaseType(d, SetOf(d, 0)->itemIds[0]), ctrlItem + chkCtrl);
  ClickItem(d, SetOf(d, 0)->itemIds[1], 5);
  Pump();
  // Y was off and had no token, so it is added after the ones already there.
  EXPECT_EQ(Values("Leave"), (Strings{"7", "X", "Y"}));
  EXPECT_EQ(Boxes(d), (std::vector<SInt16>{1, 1})) << "Y stays on though the 7 stands before it";
  ClickItem(d, SetOf(d, 0)->itemIds[0], 5);
  Pump();
  // X has no off value here, so turning it off removes its token, and Y moves up behind the 7.
  EXPECT_EQ(Values("Leave"), (Strings{"7", "Y"}));
  EXPECT_EQ(Boxes(d), (std::vector<SInt16>{0, 1}));
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("Off", Parts({{_CHECKBOXES_, "Off"}}));
  ASSERT_NE(d, nullptr);
  ClickItem(d, SetOf(d, 0)->itemIds[0], 5);
  Pump();
  // With an off value the token is replaced and not removed, so the value still has one token for
  // each box.
  EXPECT_EQ(Values("Off"), (Strings{"noX", "noY"}));
}

TEST_F(CheckboxPartsTest, TheScriptChangedUnderTheDialogIsShownAgain) {
  OpenLines({"Val:: X", "\tAsync: yes", "\tCheckboxes: X Y", "\tEnableParts: 1 0 0 0"});
  DialogPtr d = RunAsync("Val", Parts({{_CHECKBOXES_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(IsEnabledDItem(d, SetOf(d, 0)->itemIds[1]), 0) << "the extra flags are ignored";
  char y[] = "Y";
  // Writes token 0 straight into the script, past the dialog, so the boxes can only follow if the
  // dialog notices the change while it is pumped.
  SetOrAddATok(Ref("Val"), 0, y);
  Pump(3);
  // Y is shown as on although its box is disabled: the flag stops clicks, not the showing of the
  // value.
  EXPECT_EQ(Boxes(d), (std::vector<SInt16>{0, 1}));
}

}  // namespace
