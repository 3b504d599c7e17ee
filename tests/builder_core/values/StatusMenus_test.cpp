// Status menu pairs: the status-to-items tables both ways with and without
// an offset, the status items appended to a caller's menu, and clicks in
// both pop-ups through the input driver, submenus included.
#include "builder_core/values/StatusMenus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "builder_core/config/AttributeValues.h"
#include "builder_core/window/BuilderWindowFixture.h"
#include "platform/menus/MenuBar.h"
#include "platform/screen/GoldenImage.h"
#include "platform/text/PascalStrings.h"
#include "shell/menus/Menus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogsTestSupport.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

constexpr short kFirst = 1, kSecond = 2;
constexpr short kStatusItemHeight = 16;

std::string ItemText(MenuHandle m, short item) {
  Str255 text;
  GetMenuItemText(m, item, text);
  return PStringToString(text);
}

class StatusMenusTest : public BuilderWindowTest {
 protected:
  void SetUp() override {
    BuilderWindowTest::SetUp();
    ASSERT_TRUE(LoadStatusMenu());
  }
  DialogPtr NewPairDialog(short left = 100) {
    ItemList items;
    items.Add(userItem, Rect{20, 20, 40, 160}).Add(userItem, Rect{20, 200, 40, 340});
    const Rect r{100, left, 200, static_cast<short>(left + 400)};
    DialogPtr d = NewColorDialog(nullptr, &r, PStr("Pair"), true, documentProc, kFirstWindowOfClass, true, 0,
                                 items.Make());
    SelectWindow(d);
    return d;
  }
  // The global top-left where a pop-up of `item` shows its current item.
  Point MenuTop(DialogPtr d, short item) {
    Rect r{};
    GetDItemRect(d, item, &r);
    return Global(d, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
  }
  // Presses the pop-up and releases at the end of `path`.
  void Drag(DialogPtr d, short item, const std::vector<Point>& path) {
    Rect r{};
    GetDItemRect(d, item, &r);
    const Point press = Global(d, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>(r.left + 10)});
    UInt32 at = TickCount() + 1;
    input->MouseDown(press, 0, at);
    for (const Point& p : path) input->MoveMouse(p, at += 3);
    input->MouseUp(path.empty() ? press : path.back(), at + 3);
    // The button is down when the tracking starts.
    clock_test::AdvanceTicks(2);
  }
  // Over item `target` of a pop-up that opened with `current` under the mouse.
  static Point Over(Point top, short current, short target) {
    return Point{static_cast<short>(top.v + (target - current) * kStatusItemHeight + kStatusItemHeight / 2),
                 static_cast<short>(top.h + 10)};
  }
  // Over item `sub` of the submenu that item `parent` of the pop-up of
  // `item` opens; the pop-up is at least as wide as its item.
  Point OverSub(DialogPtr d, short item, MenuHandle menu, short current, short parent, short sub) {
    CalcMenuSize(menu);
    Rect r{};
    GetDItemRect(d, item, &r);
    const Point top = MenuTop(d, item);
    const Point row = Over(top, current, parent);
    const short width = std::max<short>((**menu).menuWidth, static_cast<short>(r.right - r.left));
    return Point{static_cast<short>(row.v + (sub - 1) * kStatusItemHeight), static_cast<short>(top.h + width + 30)};
  }
};

TEST_F(StatusMenusTest, StatusesMapToTheirItemsAndBack) {
  struct Case {
    short status, one, two, twomenu, back;
  };
  const Case cases[] = {
      {assignedStatus, 1, 0, 0, assignedStatus},
      {defaultStatus, 2, 0, 0, defaultStatus},
      {factorStatus, 3, 1, kVaryByMenuID, factorStatus},
      {listStatus, 3, 5, kVaryByMenuID, runmodeStatus},  // a stored list reads back as run mode
      {groupStatus, 3, 2, kVaryByMenuID, groupStatus},
      {blockStatus, 3, 3, kVaryByMenuID, blockStatus},
      {conditionStatus, 3, 4, kVaryByMenuID, conditionStatus},
      {runmodeStatus, 3, 5, kVaryByMenuID, runmodeStatus},
      {linkedStatus, 4, 1, kExternalMenuID, linkedStatus},
      {accessStatus, 4, 2, kExternalMenuID, accessStatus},
      {getCurrentStatus, 4, 3, kExternalMenuID, getCurrentStatus},
      {variousStatus, 5, 0, 0, variousStatus},
      {3, 6, 0, 0, getTagStatus},
      {setTagStatus, 6, 0, 0, getTagStatus},  // "other" always reads back as the get tag
      {getTagStatus, 6, 0, 0, getTagStatus},
  };
  for (short offset : {0, 5}) {
    for (const Case& c : cases) {
      short one = -1, two = -1;
      MenuHandle twomenu = nullptr;
      StatusToMenuNumbers(static_cast<short>(c.status + offset), offset, &one, &two, &twomenu);
      EXPECT_EQ(one, c.one + offset) << c.status << " offset " << offset;
      EXPECT_EQ(two, c.two) << c.status;
      EXPECT_EQ(twomenu ? (**twomenu).menuID : 0, c.twomenu) << c.status;
      EXPECT_EQ(MenuNumbersToStatus(one, offset, two ? two : 1), c.back + offset) << c.status;
    }
  }
  // The caller's own items stand for themselves, with no second menu.
  short one = 0, two = -1;
  MenuHandle twomenu = statusMenu;
  StatusToMenuNumbers(3, 5, &one, &two, &twomenu);
  EXPECT_EQ(one, 3);
  EXPECT_EQ(twomenu, nullptr);
  EXPECT_EQ(MenuNumbersToStatus(3, 5, 1), 3);
  // Item 4 or anything unknown reads as external by its second item.
  EXPECT_EQ(MenuNumbersToStatus(9, 0, 7), getCurrentStatus);
}

TEST_F(StatusMenusTest, AppendedStatusItemsSitAtTheCallersOffsetAndOpenTheSubmenus) {
  for (short useDef : {1, 0}) {
    MenuHandle m = NewMenu(kStatusMenuID, PStr(""));
    MyAppendMenu(m, "Dur", 0);
    MyAppendMenu(m, "Pos", 0);
    AppendAttributeStuffToMenu(m, useDef);
    const short first = useDef ? sm_default : sm_varyby;
    ASSERT_EQ(CountMenuItems(m), 2 + 1 + (sm_other - first + 1)) << useDef;
    EXPECT_EQ(GetItemSubmenuID(m, 3), 0);
    EXPECT_FALSE(IsMenuItemEnabled(m, 3)) << "the separator";
    for (short j = first; j <= sm_other; ++j) {
      const short at = static_cast<short>(3 + j - first + 1);
      EXPECT_EQ(ItemText(m, at), ItemText(statusMenu, j)) << j;
      EXPECT_EQ(GetItemSubmenuID(m, at), GetItemSubmenuID(statusMenu, j)) << j;
    }
    if (useDef) {
      EXPECT_EQ(GetItemSubmenuID(m, 2 + sm_varyby), kVaryByMenuID) << "offset 2: status item j at 2 + j";
      EXPECT_EQ(GetItemSubmenuID(m, 2 + sm_external), kExternalMenuID);
    }
    DisposeMenu(m);
  }
}

TEST_F(StatusMenusTest, AnOffsetPairDrawsTheCallersItemsAndTheStatusItemsInPlace) {
  MenuHandle m = NewMenu(kStatusMenuID, PStr(""));
  for (const char* name : {"One", "Two", "Three", "Four", "Five"}) MyAppendMenu(m, name, 0);
  AppendAttributeStuffToMenu(m, 1);

  struct Case {
    short value, first;
    bool external;  // the second pop-up shows the external menu
    short secondItem;
  };
  const Case cases[] = {{3, 3, false, 0}, {5 + linkedStatus, 5 + sm_external, true, ext_linked}};
  for (const Case& c : cases) {
    DialogPtr pair = NewPairDialog();
    SpecialDrawStatusMenuPair(pair, m, 5, kFirst, kSecond, c.value);
    // The pair loads the submenus when it first needs them.
    MenuHandle second = c.external ? externalMenu : nullptr;
    ASSERT_EQ(second != nullptr, c.external);
    DialogPtr plain = NewPairDialog();
    // The same place: the two dialogs draw one over the other.
    DrawPopUpMenu(plain, m, kFirst, c.first);
    if (second) DrawPopUpMenu(plain, second, kSecond, c.secondItem);
    const ScreenImage want = WindowImage(plain);
    DisposeDialog(plain);
    SelectWindow(pair);
    SpecialDrawStatusMenuPair(pair, m, 5, kFirst, kSecond, c.value);
    EXPECT_EQ(WindowImage(pair).pixels, want.pixels) << c.value;
    DisposeDialog(pair);
  }
  DisposeMenu(m);
}

TEST_F(StatusMenusTest, ClicksInThePairGiveTheChosenStatus) {
  enum Path { kSubmenu, kItself, kSecondPopUp, kDismiss };
  struct Case {
    const char* what;
    short status;
    Path path;
    short item, sub;
    short want;
  };
  const Case cases[] = {
      {"group in the vary-by submenu", factorStatus, kSubmenu, sm_varyby, vary_group, groupStatus},
      {"vary-by itself, already current", factorStatus, kItself, sm_varyby, 0, factorStatus},
      {"vary-by itself from a literal", assignedStatus, kItself, sm_varyby, 0, factorStatus},
      {"external itself from a literal", assignedStatus, kItself, sm_external, 0, linkedStatus},
      {"other", assignedStatus, kItself, sm_other, 0, getTagStatus},
      {"various", assignedStatus, kItself, sm_various, 0, variousStatus},
      {"the current item again", defaultStatus, kItself, sm_default, 0, defaultStatus},
      {"access in the external submenu", factorStatus, kSubmenu, sm_external, ext_access, accessStatus},
      {"second pop-up of a literal", assignedStatus, kSecondPopUp, 0, 1, 0},
      {"second pop-up: block", groupStatus, kSecondPopUp, 0, vary_block, blockStatus},
      {"dismissed", groupStatus, kDismiss, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DialogPtr d = NewPairDialog();
    DrawStatusMenuPair(d, kFirst, kSecond, c.status);
    short one = 0, two = 0;
    MenuHandle twomenu = nullptr;
    StatusToMenuNumbers(c.status, 0, &one, &two, &twomenu);
    const Point top = MenuTop(d, kFirst);
    switch (c.path) {
      case kSubmenu:
        Drag(d, kFirst, {Over(top, one, c.item), OverSub(d, kFirst, statusMenu, one, c.item, c.sub)});
        break;
      case kItself: Drag(d, kFirst, {Over(top, one, c.item)}); break;
      case kSecondPopUp: {
        const Point top2 = MenuTop(d, kSecond);
        Drag(d, kSecond, {Over(top2, two ? two : 1, c.sub)});
        break;
      }
      case kDismiss: Drag(d, kFirst, {Point{static_cast<short>(top.v + 200), static_cast<short>(top.h + 300)}}); break;
    }
    const bool inFirst = c.path != kSecondPopUp;
    EXPECT_EQ(ClickStatusPair(d, kFirst, kSecond, inFirst ? 1 : 0, c.status), c.want) << c.what;
    EXPECT_EQ(GetMenuHandle(kStatusMenuID), nullptr) << "the first menu leaves the menu list: " << c.what;
    if (c.want && c.want != c.status) {
      // The pair was redrawn with the new value.
      const ScreenImage got = WindowImage(d);
      DialogPtr plain = NewPairDialog();
      DrawStatusMenuPair(plain, kFirst, kSecond, c.want);
      EXPECT_EQ(WindowImage(plain).pixels, got.pixels) << c.what;
      DisposeDialog(plain);
    }
    // What the tracking did not take (none for a refused click) plays out.
    clock_test::AdvanceTicks(30);
    FlushEvents(everyEvent, 0);
    DisposeDialog(d);
  }
}

}  // namespace
