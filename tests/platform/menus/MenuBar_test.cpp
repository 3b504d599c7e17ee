// The menu list and the bar: order of insertion, submenus, copies of the
// list, 'MBAR' resources, and the bar's drawing and highlighting.
#include "MenuTestSupport.h"

namespace {

std::vector<SInt16> BarIDs() {
  std::vector<SInt16> ids;
  for (SInt16 id = 1; id < 400; ++id) {
    Rect r;
    if (GetMenuTitleRect(id, &r)) ids.push_back(id);
  }
  // Left to right.
  std::sort(ids.begin(), ids.end(), [](SInt16 a, SInt16 b) {
    Rect ra, rb;
    GetMenuTitleRect(a, &ra);
    GetMenuTitleRect(b, &rb);
    return ra.left < rb.left;
  });
  return ids;
}

TEST_F(MenuTest, MenusGoIntoTheBarOrTheSubmenuList) {
  MenuHandle file = Make(300, "File", "Open");
  MenuHandle edit = Make(301, "Edit", "Cut");
  MenuHandle run = Make(302, "Run", "Go");
  MenuHandle sub = Make(130, "Recent", "One");
  InsertMenu(file, 0);
  InsertMenu(run, 0);
  InsertMenu(edit, 302);  // before Run
  InsertMenu(sub, hierMenu);
  EXPECT_EQ(BarIDs(), (std::vector<SInt16>{300, 301, 302}));
  EXPECT_EQ(GetMenuHandle(130), sub);
  Rect r;
  EXPECT_FALSE(GetMenuTitleRect(130, &r));  // submenus have no title in the bar

  // An ID already in the list is not added again; an unknown "before"
  // puts the menu at the end.
  MenuHandle other = Make(300, "Other", "X");
  InsertMenu(other, 0);
  EXPECT_EQ(GetMenuHandle(300), file);
  MenuHandle tools = Make(303, "Tools", "T");
  InsertMenu(tools, 999);
  EXPECT_EQ(BarIDs(), (std::vector<SInt16>{300, 301, 302, 303}));

  DeleteMenu(301);
  EXPECT_EQ(GetMenuHandle(301), nullptr);
  EXPECT_EQ(BarIDs(), (std::vector<SInt16>{300, 302, 303}));
  ClearMenuBar();
  EXPECT_EQ(GetMenuHandle(300), nullptr);
  EXPECT_EQ(GetMenuHandle(130), nullptr);
}

TEST_F(MenuTest, DisposedMenusLeaveTheList) {
  MenuHandle file = NewMenu(300, PStr("File"));
  InsertMenu(file, 0);
  HiliteMenu(300);
  DisposeMenu(file);
  EXPECT_EQ(GetMenuHandle(300), nullptr);
  DrawMenuBar();  // would read the freed record if it were still listed
  MenuKey('Q');
}

TEST_F(MenuTest, ListCopiesRestoreTheList) {
  MenuHandle file = Make(300, "File", "Open");
  MenuHandle sub = Make(130, "Recent", "One");
  InsertMenu(file, 0);
  InsertMenu(sub, hierMenu);
  Handle saved = GetMenuBar();
  ASSERT_NE(saved, nullptr);
  ClearMenuBar();
  InsertMenu(Make(400, "Temp", "T"), 0);
  SetMenuBar(saved);
  EXPECT_EQ(BarIDs(), (std::vector<SInt16>{300}));
  EXPECT_EQ(GetMenuHandle(130), sub);
  EXPECT_EQ(GetMenuHandle(400), nullptr);

  // A handle of another layout changes nothing.
  Handle junk = NewHandle(3);
  SetMenuBar(junk);
  EXPECT_EQ(BarIDs(), (std::vector<SInt16>{300}));
  DisposeHandle(junk);
  DisposeMenuBar(saved);
}

TEST_F(MenuTest, MenuBarResourcesListMenus) {
  auto menu = [](SInt16 id, const std::string& title) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), 0, 0, 0, 0, 0, 0, 0, 0,
                              0xFF, 0xFF, 0xFF, 0xFF, static_cast<uint8_t>(title.size())};
    b.insert(b.end(), title.begin(), title.end());
    b.insert(b.end(), {1, 'A', 0, 0, 0, 0, 0});
    return b;
  };
  OpenResources({{'MENU', 300, menu(300, "File")},
                 {'MENU', 301, menu(301, "Edit")},
                 {'MBAR', 128, {0, 3, 1, 44, 1, 45, 0x03, 0xE7}},  // 300, 301 and the missing 999
                 {'MBAR', 129, {0, 9, 1, 44}}});                    // count runs past the data
  Handle list = GetNewMBar(128);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(BarIDs().empty());  // the current list is not changed
  SetMenuBar(list);
  EXPECT_EQ(BarIDs(), (std::vector<SInt16>{300, 301}));
  Keep(GetMenuHandle(300));
  Keep(GetMenuHandle(301));
  DisposeMenuBar(list);
  EXPECT_EQ(GetNewMBar(129), nullptr);
  EXPECT_EQ(GetNewMBar(555), nullptr);
}

TEST_F(MenuTest, TheBarDrawsItsTitlesAndHighlightsOne) {
  MenuHandle file = Make(300, "File", "Open");
  MenuHandle edit = Make(301, "Edit", "Cut");
  InsertMenu(file, 0);
  InsertMenu(edit, 0);
  DrawMenuBar();
  Rect fileTitle, editTitle;
  ASSERT_TRUE(GetMenuTitleRect(300, &fileTitle));
  ASSERT_TRUE(GetMenuTitleRect(301, &editTitle));
  EXPECT_EQ(fileTitle.top, 0);
  EXPECT_EQ(fileTitle.bottom, 19);
  EXPECT_EQ(editTitle.left, fileTitle.right);
  const uint32_t black = 0x000000, white = 0xFFFFFF;
  auto inkIn = [](const Rect& r, uint32_t ink) {
    ScreenImage img = ReadScreenImage();
    int n = 0;
    for (int v = r.top; v < r.bottom; ++v)
      for (int h = r.left; h < r.right; ++h) n += img.At(h, v) == ink;
    return n;
  };
  // The bottom line runs across the screen; the title's text is black.
  for (int h : {0, 500, 1023}) EXPECT_EQ(Pixel(h, 19), black);
  EXPECT_EQ(Pixel(600, 10), white);
  EXPECT_GT(inkIn(fileTitle, black), 10);

  HiliteMenu(300);
  int area = (fileTitle.bottom - fileTitle.top) * (fileTitle.right - fileTitle.left);
  EXPECT_GT(inkIn(fileTitle, black), area / 2);  // inverted
  EXPECT_LT(inkIn(editTitle, black), area / 2);
  HiliteMenu(301);  // moves the highlight
  EXPECT_LT(inkIn(fileTitle, black), area / 2);
  EXPECT_GT(inkIn(editTitle, black), area / 2);
  HiliteMenu(0);
  EXPECT_LT(inkIn(editTitle, black), area / 2);

  // FlashMenuBar inverts, and twice restores.
  ScreenImage before = ReadScreenImage();
  FlashMenuBar(0);
  EXPECT_EQ(Pixel(600, 10), black);
  FlashMenuBar(0);
  EXPECT_EQ(ReadScreenImage().pixels, before.pixels);
}

TEST_F(MenuTest, AHiddenBarIsNotDrawn) {
  MenuHandle file = Make(300, "File", "Open");
  InsertMenu(file, 0);
  HideMenuBar();
  ScreenImage before = ReadScreenImage();
  DrawMenuBar();
  HiliteMenu(300);
  FlashMenuBar(0);
  EXPECT_EQ(ReadScreenImage().pixels, before.pixels);
  EXPECT_EQ(MenuSelect(Point{5, 20}), 0);
  ShowMenuBar();  // draws the bar through the window layer
  EXPECT_EQ(Pixel(600, 19), 0x000000u);
}

TEST_F(MenuTest, DimmedMenusShowGreyTitles) {
  MenuHandle file = Make(300, "File", "Open");
  InsertMenu(file, 0);
  DisableMenuItem(file, 0);
  DrawMenuBar();
  Rect r;
  ASSERT_TRUE(GetMenuTitleRect(300, &r));
  ScreenImage img = ReadScreenImage();
  int black = 0, grey = 0;
  for (int v = r.top; v < r.bottom; ++v)
    for (int h = r.left; h < r.right; ++h) {
      black += img.At(h, v) == 0;
      grey += img.At(h, v) == 0x888888;
    }
  EXPECT_EQ(black, 0);
  EXPECT_GT(grey, 10);
}

}  // namespace

namespace {

// Memory running out at any allocation while menus are made, listed and
// drawn leaves no crash and no leak (the sanitizers watch).
TEST_F(MenuTest, ShortMemoryAtAnyStepIsSurvived) {
  for (int n = 1; n < 40; ++n) {
    SCOPED_TRACE(n);
    memory_test::FailNthAllocation(n);
    MenuHandle m = NewMenu(5, PStr("Tools"));
    if (!m) {
      EXPECT_EQ(MemError(), memFullErr);
    }
    Handle list = nullptr;
    if (m) {
      AppendMenu(m, PStr("Sort/S;Count;(-;Find"));
      InsertMenu(m, 0);
      DrawMenuBar();
      HiliteMenu(5);
      list = GetMenuBar();
      HiliteMenu(0);
    }
    memory_test::FailNthAllocation(0);
    if (list) DisposeMenuBar(list);
    if (m) DisposeMenu(m);
  }
}

}  // namespace
