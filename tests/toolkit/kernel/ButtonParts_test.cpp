// The buttons kind: which button the value shows, what a hit writes, the
// column or row the buttons are laid out in, a value naming no button,
// Defaults; and the message every choice kind gives without its names.
#include "KernalTestSupport.h"
#include "toolkit/kernel/ChoiceParts.h"

namespace {

using namespace kernal_fixture;

// Builds dialogs from script lines and compares the radio buttons on show with the value kept in
// the script. A test opens its lines, runs a dialog and reaches the buttons through the item ids
// of the part's ItemSet. In an asynchronous dialog a click is only queued, so Pump has to run
// before the buttons or the script are read. Run instead queues its clicks in a callback and
// returns once the dialog has closed.
class ButtonPartsTest : public KernalTest {
 protected:
  // An item without a control gives -1, which cannot be taken for a button that is off (0) or on
  // (1).
  static SInt16 ValueOf(DialogPtr d, SInt16 item) {
    auto c = reinterpret_cast<ControlHandle>(GetDItemCtl(d, item));
    return c ? GetControlValue(c) : -1;
  }
  // The base class has a Values too, which takes an entry's name and gives the script's tokens.
  // This one takes a dialog and gives the buttons' states, and would hide the other without the
  // using line below.
  static std::vector<SInt16> Values(DialogPtr d, SInt16 part = 0) {
    std::vector<SInt16> out;
    ItemSet* set = SetOf(d, part);
    for (SInt16 i = 0; i < set->itemCount; ++i) out.push_back(ValueOf(d, set->itemIds[i]));
    return out;
  }
  static std::vector<SInt16> Enabled(DialogPtr d, SInt16 part = 0) {
    std::vector<SInt16> out;
    ItemSet* set = SetOf(d, part);
    for (SInt16 i = 0; i < set->itemCount; ++i) out.push_back(IsEnabledDItem(d, set->itemIds[i]));
    return out;
  }
  using KernalTest::Values;
};

TEST_F(ButtonPartsTest, TheValueShowsItsButtonAndAHitWritesTheNewOne) {
  OpenLines({"Val:: B", "\tAsync: yes", "\tButtons: A B C", "\tPrompts: Alpha"});
  DialogPtr d = RunAsync("Val", Parts({{_BUTTONS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  ItemSet* set = SetOf(d, 0);
  ASSERT_EQ(set->itemCount, 3);
  for (SInt16 i = 0; i < 3; ++i) EXPECT_EQ(BaseType(d, set->itemIds[i]), ctrlItem + radCtrl);
  // One entry for each button in the order of the names: B is the second of A B C, so only the
  // middle one is on.
  EXPECT_EQ(Values(d), (std::vector<SInt16>{0, 1, 0}));
  Str255 title;
  GetControlTitle(reinterpret_cast<ControlHandle>(GetDItemCtl(d, set->itemIds[0])), title);
  EXPECT_EQ(FromP(title), "Alpha") << "a prompt stands for the name";
  GetControlTitle(reinterpret_cast<ControlHandle>(GetDItemCtl(d, set->itemIds[2])), title);
  EXPECT_EQ(FromP(title), "C");

  ClickItem(d, set->itemIds[2], 5);
  Pump();
  EXPECT_EQ(Values("Val"), (Strings{"C"}));
  EXPECT_EQ(Values(d), (std::vector<SInt16>{0, 0, 1}));
  // The current button is counted from 0, so C is 2.
  EXPECT_EQ(static_cast<ButtonSetInfo*>(set->otherData)->current, 2);
}

TEST_F(ButtonPartsTest, ButtonsStandInAColumnOrARow) {
  OpenLines({"Col:: A", "\tAsync: yes", "\tButtons: A B C",
             "Compact:: A", "\tAsync: yes", "\tButtons: A B C", "\tCompact: yes",
             "Row:: A", "\tAsync: yes", "\tButtons: A B C", "\tDirection: h"});
  struct Case {
    const char* entry;
    SInt16 dv, dh, width;
  };
  // Buttons are 16 high, so steps of 24 and 18 leave gaps of 8 and 2 pixels. In a row the step
  // equals the width: three buttons of 98 stand side by side in 294 of the 296 pixels a column's
  // button takes.
  for (const Case& c : {Case{"Col", 24, 0, 296}, Case{"Compact", 18, 0, 296}, Case{"Row", 0, 98, 98}}) {
    SCOPED_TRACE(c.entry);
    DialogPtr d = RunAsync(c.entry, Parts({{_BUTTONS_, c.entry}}));
    ASSERT_NE(d, nullptr);
    ItemSet* set = SetOf(d, 0);
    const Rect first = Box(d, set->itemIds[0]);
    EXPECT_EQ(first.left, 30);
    EXPECT_EQ(first.top, 8 + 3) << "below the 8-pixel template, 3 pixels apart";
    for (SInt16 i = 0; i < 3; ++i) {
      const Rect box = Box(d, set->itemIds[i]);
      EXPECT_EQ(box.top, first.top + i * c.dv);
      EXPECT_EQ(box.left, first.left + i * c.dh);
      EXPECT_EQ(box.bottom - box.top, 16);
      EXPECT_EQ(box.right - box.left, c.width);
    }
    // The vertical position kept is the first button's top even in a column, while the horizontal
    // one is the last button's right edge.
    EXPECT_EQ(saveLastVerticalPos, first.top);
    EXPECT_EQ(saveLastHorizontalPos, Box(d, set->itemIds[2]).right);
    EXPECT_EQ(AsyncStdClose(d), 1);
  }
}

TEST_F(ButtonPartsTest, AValueNamingNoButtonShowsTheReadDefaultOrNothing) {
  // Z names no button in either entry. "Plain" has no default, so its flags 0 0 0 are not reached
  // and all three buttons stay enabled. "Fallback" shows B, and the first three of its five flags
  // then disable the middle button.
  OpenLines({"Plain:: Z", "\tAsync: yes", "\tButtons: A B C", "\tEnableParts: 0 0 0",
             "Fallback:: Z", "\tAsync: yes", "\tButtons: A B C", "\tReadDefault: B", "\tEnableParts: 1 0 1 0 0"});
  DialogPtr d = RunAsync("Plain", Parts({{_BUTTONS_, "Plain"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values(d), (std::vector<SInt16>{0, 0, 0}));
  EXPECT_EQ(Enabled(d), (std::vector<SInt16>{1, 1, 1})) << "the showing ended before \"EnableParts\"";
  EXPECT_EQ(AsyncStdClose(d), 1);
  EXPECT_EQ(Values("Plain"), (Strings{"Z"}));

  d = RunAsync("Fallback", Parts({{_BUTTONS_, "Fallback"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Values(d), (std::vector<SInt16>{0, 1, 0}));
  EXPECT_EQ(Enabled(d), (std::vector<SInt16>{1, 0, 1})) << "tokens beyond the buttons are ignored";
  EXPECT_EQ(Values("Fallback"), (Strings{"Z"})) << "the default is shown, not written";
}

TEST_F(ButtonPartsTest, AHitBeyondTheValuePadsWithNULL) {
  // Positions count from 0, so this part writes the third token of a value that has none yet; the
  // two before it have to be filled for "A" to land in its place.
  OpenLines({"Val::", "\tAsync: yes", "\tPosition: 2", "\tButtons: A B"});
  DialogPtr d = RunAsync("Val", Parts({{_BUTTONS_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(SetOf(d, 0)->local_position, 2);
  ClickItem(d, SetOf(d, 0)->itemIds[0], 5);
  Pump();
  EXPECT_EQ(Values("Val"), (Strings{"NULL", "NULL", "A"}));
}

TEST_F(ButtonPartsTest, DefaultsChoosesTheDefaultButton) {
  OpenLines({"Val:: A", "\tButtons: A B C", "\tDefaults: C"});
  const SInt16 result = Run("Val", Parts({{_BUTTONS_, "Val"}}), "", [&](DialogPtr d) {
    // Defaults is timed before OK, so the dialog closes with C already chosen instead of A.
    ClickItem(d, kKernalDefaults, 10);
    ClickItem(d, kKernalOK, 40);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Values("Val"), (Strings{"C"}));
}

TEST_F(ButtonPartsTest, AKindWithoutItsNamesStopsTheBuild) {
  struct Case {
    SInt16 type;
    const char* message;
  };
  // The entry opened below has a value but no attributes, so each of the four kinds lacks its
  // names and has to give its own message.
  const Case cases[] = {
      {_BUTTONS_, "List of button names not found for dialog."},
      {_CHECKBOXES_, "List of checkbox names not found for dialog."},
      {_POPUP_, "PopUp menu items not found."},
      {_LIST_, "List items not found."},
  };
  OpenLines({"Val:: A"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Messages pile up from case to case; without clearing them the count of one would fail from
    // the second kind on.
    seen().clear();
    EXPECT_EQ(Run("Val", Parts({{c.type, "Val"}})), 0);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].header, "Dialog");
    EXPECT_EQ(seen()[0].icon, 0);
    EXPECT_EQ(seen()[0].text, c.message);
    EXPECT_NE(LogText().find(c.message), std::string::npos) << "logged";
    EXPECT_EQ(GetWindowList(), nullptr) << "nothing is drawn";
  }
}

}  // namespace
