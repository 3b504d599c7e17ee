// Choosing from menus with a scripted mouse: pop-up menus, pulled-down
// menus of the bar, submenus, disabled items, and Command keys.
#include "MenuTestSupport.h"

#include "platform/menus/MenuInternal.h"

namespace {

constexpr SInt16 kItemHeight = 16;

// The middle of item `item` of a pop-up placed with item `current` at
// (top, left).
Point PopUpItemPoint(SInt16 top, SInt16 left, SInt16 current, SInt16 item) {
  return Point{static_cast<SInt16>(top + (item - current) * kItemHeight + kItemHeight / 2),
               static_cast<SInt16>(left + 10)};
}

TEST_F(MenuTest, PopUpReturnsTheScriptedChoice) {
  MenuHandle m = Make(200, "Pop", "Red;Green;Blue;(Gone;Black");
  InsertMenu(m, hierMenu);
  const SInt16 top = 300, left = 400, current = 2;
  ScreenImage before = Screen();
  struct Case {
    SInt16 target;
    SInt32 expected;
  };
  const Case cases[] = {
      {2, Choice(200, 2)},  // released where it was pressed: the current item
      {3, Choice(200, 3)},
      {1, Choice(200, 1)},
      {5, Choice(200, 5)},
      {4, 0},  // disabled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Point start = PopUpItemPoint(top, left, current, current);
    Drag(start, {PopUpItemPoint(top, left, current, 1), PopUpItemPoint(top, left, current, c.target)});
    EXPECT_EQ(PopUpMenuSelect(m, top, left, current), c.expected);
    EXPECT_EQ(Screen().pixels, before.pixels);  // what the panel covered is back
    FlushEvents(everyEvent, 0);
  }
  EXPECT_EQ(MenuChoice(), Choice(200, 4));  // the disabled item the mouse ended on

  // Released outside the panel: no choice.
  Drag(PopUpItemPoint(top, left, current, current), {Point{600, 900}});
  EXPECT_EQ(PopUpMenuSelect(m, top, left, current), 0);
  EXPECT_EQ(MenuChoice(), 0);
}

TEST_F(MenuTest, DisabledMenusAndDividersCannotBeChosen) {
  MenuHandle m = Make(200, "Pop", "One;-;Three");
  InsertMenu(m, hierMenu);
  const SInt16 top = 300, left = 400;
  Drag(PopUpItemPoint(top, left, 1, 1), {PopUpItemPoint(top, left, 1, 2)});
  EXPECT_EQ(PopUpMenuSelect(m, top, left, 1), 0);
  EXPECT_EQ(MenuChoice(), 0);  // a divider is no disabled choice either
  FlushEvents(everyEvent, 0);

  DisableMenuItem(m, 0);
  Drag(PopUpItemPoint(top, left, 1, 1), {PopUpItemPoint(top, left, 1, 3)});
  EXPECT_EQ(PopUpMenuSelect(m, top, left, 1), 0);
  EXPECT_EQ(MenuChoice(), Choice(200, 3));
}

TEST_F(MenuTest, APopUpNearTheScreenEdgeMovesOntoIt) {
  MenuHandle m = Make(200, "Pop", "One;Two;Three");
  InsertMenu(m, hierMenu);
  // Item 3 asked for at the very top: the panel is moved down below the
  // bar, so the item under the mouse is another one.
  const SInt16 left = 1000;
  Point press{30, 1010};
  Drag(press, {});
  SInt32 got = PopUpMenuSelect(m, 25, left, 3);
  // The panel starts just below the bar (21) and was pushed left, so the
  // press lands on item 1.
  EXPECT_EQ(got, Choice(200, 1));
}

TEST_F(MenuTest, AHierarchicalItemOpensItsSubmenu) {
  MenuHandle m = Make(200, "Pop", "One;More;Three");
  SetItemCmd(m, 2, hMenuCmd);
  SetItemMark(m, 2, 131);
  MenuHandle sub = Make(131, "More", "Sub A;Sub B;(Sub C");
  InsertMenu(m, hierMenu);
  InsertMenu(sub, hierMenu);
  const SInt16 top = 300, left = 400;
  ScreenImage before = Screen();

  // The submenu opens to the right of the parent with its first item
  // level with the hierarchical item.
  const SInt16 subLeft = static_cast<SInt16>(left + (**m).menuWidth + 2);
  Point overMore = PopUpItemPoint(top, left, 1, 2);
  auto subItem = [&](SInt16 i) {
    return Point{static_cast<SInt16>(overMore.v + (i - 1) * kItemHeight), static_cast<SInt16>(subLeft + 10)};
  };
  Drag(PopUpItemPoint(top, left, 1, 1), {overMore, subItem(1), subItem(2)});
  EXPECT_EQ(PopUpMenuSelect(m, top, left, 1), Choice(131, 2));
  EXPECT_EQ(MenuHierChoice(), 0);
  EXPECT_EQ(Screen().pixels, before.pixels);
  FlushEvents(everyEvent, 0);

  // Releasing on the hierarchical item itself chooses nothing; a disabled
  // submenu item neither.
  Drag(PopUpItemPoint(top, left, 1, 1), {overMore});
  EXPECT_EQ(PopUpMenuSelect(m, top, left, 1), 0);
  EXPECT_EQ(MenuHierChoice(), Choice(200, 2)) << "a pop-up may let the item stand for itself";
  FlushEvents(everyEvent, 0);
  Drag(PopUpItemPoint(top, left, 1, 1), {overMore, subItem(3)});
  EXPECT_EQ(PopUpMenuSelect(m, top, left, 1), 0);
  FlushEvents(everyEvent, 0);

  // Moving to another parent item closes the submenu: its place chooses
  // nothing any more.
  Drag(PopUpItemPoint(top, left, 1, 1), {overMore, PopUpItemPoint(top, left, 1, 3), subItem(1)});
  EXPECT_EQ(PopUpMenuSelect(m, top, left, 1), 0);
  FlushEvents(everyEvent, 0);

  // A disabled hierarchical item opens nothing.
  DisableMenuItem(m, 2);
  Drag(PopUpItemPoint(top, left, 1, 1), {overMore, subItem(1)});
  EXPECT_EQ(PopUpMenuSelect(m, top, left, 1), 0);
}

TEST_F(MenuTest, ASubmenuThatNamesItselfDoesNotOpenAgain) {
  MenuHandle m = Make(200, "Loop", "Again;Plain");
  SetItemCmd(m, 1, hMenuCmd);
  SetItemMark(m, 1, 200);
  InsertMenu(m, hierMenu);
  Drag(PopUpItemPoint(300, 400, 1, 1), {PopUpItemPoint(300, 400, 1, 2)});
  EXPECT_EQ(PopUpMenuSelect(m, 300, 400, 1), Choice(200, 2));
}

TEST_F(MenuTest, MenuSelectFollowsTheMouseAcrossTheBar) {
  MenuHandle file = Make(300, "File", "New;Open;(Print;Quit");
  MenuHandle edit = Make(301, "Edit", "Undo;Cut;Copy");
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  DrawMenuBar();
  Rect fileTitle, editTitle;
  ASSERT_TRUE(GetMenuTitleRect(300, &fileTitle));
  ASSERT_TRUE(GetMenuTitleRect(301, &editTitle));
  auto titlePoint = [](const Rect& r) { return Point{10, static_cast<SInt16>((r.left + r.right) / 2)}; };
  auto itemPoint = [](const Rect& title, SInt16 item) {
    return Point{static_cast<SInt16>(20 + (item - 1) * kItemHeight + 8), static_cast<SInt16>(title.left + 12)};
  };
  ScreenImage bare = Screen();

  struct Case {
    const char* what;
    std::vector<Point> path;
    SInt32 expected;
  };
  const std::vector<Case> cases = {
      {"straight down", {itemPoint(fileTitle, 2)}, Choice(300, 2)},
      {"across to Edit", {titlePoint(editTitle), itemPoint(editTitle, 3)}, Choice(301, 3)},
      {"back to File", {titlePoint(editTitle), titlePoint(fileTitle), itemPoint(fileTitle, 4)}, Choice(300, 4)},
      {"disabled item", {itemPoint(fileTitle, 3)}, 0},
      {"released on the title", {}, 0},
      {"released in the empty bar", {Point{10, 900}}, 0},
      {"released in the desktop", {Point{500, 700}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drag(titlePoint(fileTitle), c.path);
    SInt32 got = MenuSelect(titlePoint(fileTitle));
    EXPECT_EQ(got, c.expected);
    if (got != 0) {
      // The chosen menu's title stays highlighted until the caller clears it.
      SInt16 id = static_cast<SInt16>(got >> 16);
      Rect r;
      ASSERT_TRUE(GetMenuTitleRect(id, &r));
      EXPECT_EQ(Pixel(r.left + 1, 5), 0x000000u);
      HiliteMenu(0);
    }
    EXPECT_EQ(Screen().pixels, bare.pixels);
    FlushEvents(everyEvent, 0);
  }
}

TEST_F(MenuTest, MenuSelectReachesSubmenusOfTheBar) {
  MenuHandle file = Make(300, "File", "New;Recent");
  SetItemCmd(file, 2, hMenuCmd);
  SetItemMark(file, 2, 140);
  MenuHandle recent = Make(140, "Recent", "a.txt;b.txt");
  InsertMenu(file, 0);
  InsertMenu(recent, hierMenu);
  Rect title;
  ASSERT_TRUE(GetMenuTitleRect(300, &title));
  Point start{10, static_cast<SInt16>(title.left + 5)};
  Point overRecent{static_cast<SInt16>(20 + kItemHeight + 8), static_cast<SInt16>(title.left + 12)};
  Point inSub{static_cast<SInt16>(overRecent.v + kItemHeight),
              static_cast<SInt16>(title.left + 1 + (**file).menuWidth + 2 + 10)};
  Drag(start, {overRecent, inSub});
  EXPECT_EQ(MenuSelect(start), Choice(140, 2));
  HiliteMenu(0);
}

TEST_F(MenuTest, CommandKeysFindEnabledItems) {
  MenuHandle file = Make(300, "File", "New/N;Open/O;(Print/P");
  MenuHandle edit = Make(301, "Edit", "Cut/X");
  MenuHandle sub = Make(140, "Recent", "Last/L");
  MenuHandle loose = Make(141, "Loose", "Lost/J");  // in the list, reached from nowhere
  AppendMenu(file, PStr("Recent"));
  SetItemCmd(file, 4, hMenuCmd);
  SetItemMark(file, 4, 140);
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  InsertMenu(sub, hierMenu);
  InsertMenu(loose, hierMenu);
  struct Case {
    SInt16 ch;
    SInt32 expected;
  };
  const Case cases[] = {
      {'n', Choice(300, 1)}, {'O', Choice(300, 2)}, {'x', Choice(301, 1)},
      {'p', 0},  // disabled item
      {'l', Choice(140, 1)},  // a submenu reached through an enabled item
      {'j', 0},
      {'z', 0},
      {0x1B, 0},  // the hierarchical marker is no key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    EXPECT_EQ(MenuKey(c.ch), c.expected);
    HiliteMenu(0);
  }
  // The key's menu title is highlighted: the submenu's bar menu for a submenu.
  MenuKey('l');
  Rect r;
  ASSERT_TRUE(GetMenuTitleRect(300, &r));
  EXPECT_EQ(Pixel(r.left + 1, 5), 0x000000u);
  HiliteMenu(0);

  DisableMenuItem(edit, 0);
  EXPECT_EQ(MenuKey('x'), 0);
  DisableMenuItem(file, 4);  // the way to the submenu is closed
  EXPECT_EQ(MenuKey('l'), 0);
}

TEST_F(MenuTest, APanelHasAFrameAShadowAndHighlightsItems) {
  MenuHandle m = Make(200, "Pop", "One;Two;Three");
  ScreenImage before = Screen();
  const Point at{200, 300};
  {
    menus_internal::Panel panel(m, at);
    Rect c = panel.content();
    EXPECT_EQ(c.top, 200);
    EXPECT_EQ(c.left, 300);
    EXPECT_EQ(c.bottom, 200 + 3 * kItemHeight);
    EXPECT_EQ(c.right, 300 + (**m).menuWidth);
    ScreenImage img = Screen();
    const uint32_t black = 0;
    // Frame one pixel outside the content, shadow one pixel beyond.
    EXPECT_EQ(img.At(c.left - 1, c.top + 5), black);
    EXPECT_EQ(img.At(c.right, c.top + 5), black);
    EXPECT_EQ(img.At(c.left + 5, c.bottom), black);
    EXPECT_EQ(img.At(c.right + 1, c.top + 10), black);
    EXPECT_EQ(img.At(c.left + 10, c.bottom + 1), black);
    EXPECT_EQ(img.At(c.right + 1, c.top - 1), before.At(c.right + 1, c.top - 1));  // shadow starts lower
    EXPECT_EQ(img.At(c.right - 2, c.top + 2), 0xFFFFFFu);
    panel.Hilite(2);
    EXPECT_EQ(Screen().At(c.right - 2, c.top + kItemHeight + 2), black);
    EXPECT_EQ(Screen().At(c.right - 2, c.top + 2), 0xFFFFFFu);
    panel.Hilite(3);
    EXPECT_EQ(Screen().At(c.right - 2, c.top + kItemHeight + 2), 0xFFFFFFu);
    EXPECT_EQ(panel.ItemUnder(Point{static_cast<SInt16>(c.top + 40), static_cast<SInt16>(c.left + 3)}), 3);
  }
  EXPECT_EQ(Screen().pixels, before.pixels);
}

}  // namespace

namespace {

// A menu taller than the screen shows what fits; the mouse held on the
// arrow strip at the bottom scrolls one item every four ticks.
TEST_F(MenuTest, AMenuTallerThanTheScreenScrolls) {
  MenuHandle m = Make(200, "Long");
  for (int i = 1; i <= 60; ++i) AppendMenu(m, PStr("Item " + std::to_string(i)));
  ASSERT_EQ(CountMenuItems(m), 60);
  InsertMenu(m, hierMenu);
  // The panel runs from below the bar (21) to above the shadow (766):
  // 45 rows and a part, with the strip over the last 16 pixels.
  const SInt16 viewTop = 21, viewBottom = 766, h = 410;
  auto row = [&](int shownRow) {
    return Point{static_cast<SInt16>(viewTop + (shownRow - 1) * kItemHeight + kItemHeight / 2), h};
  };
  const Point strip{static_cast<SInt16>(viewBottom - 8), h};
  ScreenImage before = Screen();

  Drag(row(1), {row(10)});
  EXPECT_EQ(PopUpMenuSelect(m, 100, 400, 1), Choice(200, 10));
  EXPECT_EQ(Screen().pixels, before.pixels);
  FlushEvents(everyEvent, 0);

  // Released on the strip: nothing, and nothing scrolled into a choice.
  Drag(row(1), {strip});
  EXPECT_EQ(PopUpMenuSelect(m, 100, 400, 1), 0);
  FlushEvents(everyEvent, 0);

  // Twenty moves two ticks apart on the strip: 38 ticks there, so the
  // first step and nine more; the tenth row then shows item 20.
  std::vector<Point> path(20, strip);
  path.push_back(row(10));
  Drag(row(1), path);
  EXPECT_EQ(PopUpMenuSelect(m, 100, 400, 1), Choice(200, 20));
  EXPECT_EQ(Screen().pixels, before.pixels);
  FlushEvents(everyEvent, 0);

  // Held long enough, the last item comes in at the bottom, the strip
  // goes, and an up strip at the top takes no choice.
  std::vector<Point> far(100, strip);
  far.push_back(Point{static_cast<SInt16>(viewBottom - 4), h});
  Drag(row(1), far);
  EXPECT_EQ(PopUpMenuSelect(m, 100, 400, 1), Choice(200, 60));
  FlushEvents(everyEvent, 0);
  std::vector<Point> back(100, strip);
  back.push_back(row(1));
  Drag(row(1), back);
  EXPECT_EQ(PopUpMenuSelect(m, 100, 400, 1), 0);
  EXPECT_EQ(Screen().pixels, before.pixels);
}

}  // namespace
