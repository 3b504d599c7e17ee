// The pop-up kind: its menu made from "PopUpItems" with no metacharacters,
// the value's item chosen without regard to case, a choice that moves the
// check mark and writes the item's text, and "EnableParts".
#include "KernalTestSupport.h"
#include "platform/menus/MenuBar.h"
#include "toolkit/kernel/ChoiceParts.h"

namespace {

using namespace kernal_fixture;

// Choose turns item numbers into mouse positions with this, so it must equal the height at which
// menu items are drawn, or the release lands on another item.
constexpr SInt16 kMenuItemHeight = 16;

// Info reaches the pop-up of part 0, and through it the tests compare three things that must
// agree: the current item number, the check marks in the menu and the token in the script. Choose
// makes a selection with the mouse alone, so the whole path from the press to the written value is
// covered.
class PopUpPartsTest : public KernalTest {
 protected:
  static PopUpSetInfo* Info(DialogPtr d) { return static_cast<PopUpSetInfo*>(SetOf(d, 0)->otherData); }
  static std::string ItemText(MenuHandle m, SInt16 i) {
    Str255 t;
    GetMenuItemText(m, i, t);
    return FromP(t);
  }
  static std::vector<SInt16> Marks(MenuHandle m) {
    std::vector<SInt16> out;
    // Menu items are numbered from 1, so the first mark in the result belongs to item 1.
    for (SInt16 i = 1; i <= CountMenuItems(m); ++i) {
      SInt16 mark = 0;
      GetItemMark(m, i, &mark);
      out.push_back(mark);
    }
    return out;
  }
  // Presses on the pop-up, where the menu opens with the chosen item under
  // the mouse, and lets go on item `to`.
  void Choose(DialogPtr d, SInt16 to) {
    const SInt16 item = SetOf(d, 0)->itemIds[0];
    const Rect r = Box(d, item);
    Point at{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)};
    {
      PortSwitch port(d);
      LocalToGlobal(&at);
    }
    // Read before any input is queued, because the choice changes it. The press is always 8 below
    // the starting point, whatever the current item is; from item 2, item 3 lies one height
    // further, at 24. With -1, as for a dimmed pop-up, the press still falls on the control.
    const SInt16 current = Info(d)->current;
    auto itemPoint = [&](SInt16 i) {
      return Point{static_cast<short>(at.v + (i - current) * kMenuItemHeight + kMenuItemHeight / 2),
                   static_cast<short>(at.h + 10)};
    };
    const UInt32 t = TickCount();
    input_->MouseDown(itemPoint(current), 0, t + 5);
    // The move comes between press and release, so the menu is tracking over the wanted item when
    // the button goes up. Pump then runs the event loop until all three have been taken.
    input_->MoveMouse(itemPoint(to), t + 8);
    input_->MouseUp(itemPoint(to), t + 11);
    Pump();
  }
};

TEST_F(PopUpPartsTest, TheMenuTakesEachTextAsItStands) {
  OpenLines({"Val:: \"a;b(c\"", "\tAsync: yes", "\tPopUpItems: \"a;b(c\" \"-x\" \"^1/Q\""});
  DialogPtr d = RunAsync("Val", Parts({{_POPUP_, "Val"}}));
  ASSERT_NE(d, nullptr);
  MenuHandle m = Info(d)->menu;
  // In AppendMenu text a semicolon separates items, so a count of 3 shows that "a;b(c" was not
  // split.
  ASSERT_EQ(CountMenuItems(m), 3);
  EXPECT_EQ(ItemText(m, 1), "a;b(c");
  EXPECT_EQ(ItemText(m, 2), "-x");
  EXPECT_EQ(ItemText(m, 3), "^1/Q");
  EXPECT_TRUE(IsMenuItemEnabled(m, 1)) << "'(' does not disable it";
  EXPECT_TRUE(IsMenuItemEnabled(m, 2)) << "nor does '-' make a dividing line";
  SInt16 key = 0;
  GetItemCmd(m, 3, &key);
  // No command key: "/Q" stayed part of the text.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(GetMenuID(m), 20);
  Str255 title;
  GetMenuTitle(m, title);
  EXPECT_EQ(title[0], 0);
  EXPECT_EQ(Info(d)->current, 1);
  EXPECT_EQ(Marks(m), (std::vector<SInt16>{checkMark, 0, 0}));
  const Rect box = Box(d, SetOf(d, 0)->itemIds[0]);
  EXPECT_EQ(box.left, 30);
}

TEST_F(PopUpPartsTest, ATextOver255CharactersIsCutTo255) {
  // A menu item's text is a Pascal string, whose length byte can hold no more than 255.
  const std::string longText(300, 'w');
  OpenLines({"Val:: a", "\tAsync: yes", "\tPopUpItems: a \"" + longText + "\""});
  DialogPtr d = RunAsync("Val", Parts({{_POPUP_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(ItemText(Info(d)->menu, 2), std::string(255, 'w'));
}

TEST_F(PopUpPartsTest, AChoiceMovesTheMarkAndWritesTheItemsText) {
  OpenLines({"Val:: green", "\tAsync: yes", "\tPopUpItems: Red Green Blue"});
  DialogPtr d = RunAsync("Val", Parts({{_POPUP_, "Val"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Info(d)->current, 2) << "found without regard to case";
  EXPECT_EQ(Marks(Info(d)->menu), (std::vector<SInt16>{0, checkMark, 0}));
  // The menu opens on item 2 and the mouse is released on item 3. The token becomes "Blue",
  // spelled as in the menu.
  Choose(d, 3);
  EXPECT_EQ(Values("Val"), (Strings{"Blue"}));
  EXPECT_EQ(Info(d)->current, 3);
  EXPECT_EQ(Marks(Info(d)->menu), (std::vector<SInt16>{0, 0, checkMark}));
  EXPECT_EQ(GetMenuHandle(20), nullptr) << "the menu left the menu list";
}

TEST_F(PopUpPartsTest, EnablePartsDimsAChosenItemOnly) {
  OpenLines({"Chosen:: Red", "\tAsync: yes", "\tPopUpItems: Red Green", "\tEnableParts: 0",
             "None:: Purple", "\tAsync: yes", "\tPopUpItems: Red Green", "\tEnableParts: 0",
             "Later:: NULL Green", "\tAsync: yes", "\tPosition: 1", "\tPopUpItems: Red Green"});
  DialogPtr d = RunAsync("Chosen", Parts({{_POPUP_, "Chosen"}}));
  ASSERT_NE(d, nullptr);
  // The dimmed pop-up keeps a number below zero, distinct from the 0 of a pop-up with nothing
  // chosen.
  EXPECT_EQ(Info(d)->current, -1);
  Choose(d, 2);
  EXPECT_EQ(Values("Chosen"), (Strings{"Red"})) << "a dimmed pop-up does not open";
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("None", Parts({{_POPUP_, "None"}}));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Info(d)->current, 0) << "nothing chosen, so nothing to dim";
  EXPECT_EQ(Marks(Info(d)->menu), (std::vector<SInt16>{0, 0}));
  // A value that matches no item is left in the script as it was.
  EXPECT_EQ(Values("None"), (Strings{"Purple"}));
  EXPECT_EQ(AsyncStdClose(d), 1);

  d = RunAsync("Later", Parts({{_POPUP_, "Later"}}));
  ASSERT_NE(d, nullptr);
  // Position 1 is the second token, "Green", which is item 2. Choosing item 1 below replaces that
  // token only, and the leading NULL stays.
  EXPECT_EQ(Info(d)->current, 2) << "the token at the dialog's Position";
  Choose(d, 1);
  EXPECT_EQ(Values("Later"), (Strings{"NULL", "Red"}));
}

}  // namespace
