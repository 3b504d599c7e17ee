// The menu record: items from metacharacter strings, literal items, the
// enable flags as items come and go, item settings, 'MENU' resources and
// sizes.
#include "MenuTestSupport.h"

namespace {

struct Expected {
  std::string text;
  UInt8 icon, key, mark, style;
  bool enabled, divider;
};

TEST_F(MenuTest, MetacharactersAreTakenOutOfItemText) {
  struct Case {
    std::string items;
    std::vector<Expected> expected;
  };
  const Case cases[] = {
      {"Open/O", {{"Open", 0, 'O', 0, 0, true, false}}},
      {"Quit;(Undo;-;Cut", {{"Quit", 0, 0, 0, 0, true, false},
                            {"Undo", 0, 0, 0, 0, false, false},
                            {"-", 0, 0, 0, 0, false, true},
                            {"Cut", 0, 0, 0, 0, true, false}}},
      {"Bold<B<U", {{"Bold", 0, 0, 0, bold | underline, true, false}}},
      {"Pict^2", {{"Pict", 2, 0, 0, 0, true, false}}},
      {"Check!\x12", {{"Check", 0, 0, checkMark, 0, true, false}}},
      {std::string("Sub/\x1B!\x85"), {{"Sub", 0, hMenuCmd, 0x85, 0, true, false}}},
      {"One\rTwo", {{"One", 0, 0, 0, 0, true, false}, {"Two", 0, 0, 0, 0, true, false}}},
      {";;A;", {{"A", 0, 0, 0, 0, true, false}}},  // empty items are skipped
      {"-divider text", {{"-", 0, 0, 0, 0, false, true}}},
      {"Tail/", {{"Tail", 0, 0, 0, 0, true, false}}},  // a metacharacter with nothing after it
      {"A;(-;B", {{"A", 0, 0, 0, 0, true, false}, {"-", 0, 0, 0, 0, false, true}, {"B", 0, 0, 0, 0, true, false}}},
      // A submenu's parent item: an italic title, "!" with the submenu's ID, "/" with hMenuCmd.
      {std::string("    <IStyles!\x65/\x1B"), {{"    Styles", 0, hMenuCmd, 0x65, italic, true, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    MenuHandle m = Make(1, "M", c.items);
    ASSERT_EQ(CountMenuItems(m), static_cast<SInt16>(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const Expected& e = c.expected[i];
      const MenuItemRecord& got = (**m).items[i];
      SInt16 item = static_cast<SInt16>(i + 1);
      EXPECT_EQ(ItemText(m, item), e.text);
      EXPECT_EQ(got.icon, e.icon);
      EXPECT_EQ(got.keyEquivalent, e.key);
      EXPECT_EQ(got.mark, e.mark);
      EXPECT_EQ(got.style, e.style);
      EXPECT_EQ(IsMenuItemEnabled(m, item), e.enabled);
      EXPECT_EQ(got.divider, e.divider);
    }
  }
}

TEST_F(MenuTest, LiteralItemsKeepTheirMetacharacters) {
  MenuHandle m = Make(1, "M", "First");
  AppendMenuItemText(m, PStr("a/b (c); -d"));
  AppendMenuItemText(m, PStr("-"));
  InsertMenuItemText(m, PStr("<B^1!x"), 0);
  EXPECT_EQ(CountMenuItems(m), 4);
  EXPECT_EQ(ItemText(m, 1), "<B^1!x");
  EXPECT_EQ(ItemText(m, 3), "a/b (c); -d");
  EXPECT_EQ(ItemText(m, 4), "-");
  EXPECT_FALSE((**m).items[3].divider);
  EXPECT_TRUE(IsMenuItemEnabled(m, 4));
  SInt16 key = -1;
  GetItemCmd(m, 3, &key);
  EXPECT_EQ(key, 0);

  // Setting a divider's text makes it a plain item.
  AppendMenu(m, PStr("-"));
  SetMenuItemText(m, 5, PStr("Now text"));
  EXPECT_FALSE((**m).items[4].divider);
  EXPECT_EQ(ItemText(m, 5), "Now text");
}

TEST_F(MenuTest, EnableFlagsMoveWithInsertedAndDeletedItems) {
  MenuHandle m = Make(1, "M", "A;(B;C");
  InsertMenuItem(m, PStr("New"), 1);  // after A: B and C move down
  EXPECT_EQ(ItemText(m, 2), "New");
  EXPECT_TRUE(IsMenuItemEnabled(m, 2));
  EXPECT_FALSE(IsMenuItemEnabled(m, 3));
  EXPECT_EQ(ItemText(m, 3), "B");
  EXPECT_TRUE(IsMenuItemEnabled(m, 4));
  DeleteMenuItem(m, 1);
  EXPECT_EQ(ItemText(m, 1), "New");
  EXPECT_FALSE(IsMenuItemEnabled(m, 2));
  EXPECT_TRUE(IsMenuItemEnabled(m, 3));
  EXPECT_EQ(CountMenuItems(m), 3);
  EXPECT_EQ((**m).enableFlags & 0xF, 0b1011u);  // menu, New, (B), C

  // Item 0 is the whole menu, independent of the items.
  DisableMenuItem(m, 0);
  EXPECT_FALSE(IsMenuItemEnabled(m, 0));
  EXPECT_TRUE(IsMenuItemEnabled(m, 1));
  EnableMenuItem(m, 0);
  EXPECT_TRUE(IsMenuItemEnabled(m, 0));
}

TEST_F(MenuTest, ItemsPastThirtyOneCanBeDisabledAndShiftToo) {
  MenuHandle m = Make(1, "M");
  for (int i = 1; i <= 40; ++i) AppendMenuItemText(m, PStr("Item " + std::to_string(i)));
  DisableMenuItem(m, 35);
  DisableMenuItem(m, 31);
  EXPECT_FALSE(IsMenuItemEnabled(m, 35));
  EXPECT_FALSE(IsMenuItemEnabled(m, 31));
  EXPECT_TRUE(IsMenuItemEnabled(m, 36));
  DeleteMenuItem(m, 1);  // every later item moves up, flags with them
  EXPECT_FALSE(IsMenuItemEnabled(m, 30));
  EXPECT_TRUE(IsMenuItemEnabled(m, 31));
  EXPECT_FALSE(IsMenuItemEnabled(m, 34));
  EXPECT_EQ(ItemText(m, 34), "Item 35");
  EXPECT_TRUE(IsMenuItemEnabled(m, 0));
  // Items that do not exist answer as disabled.
  EXPECT_FALSE(IsMenuItemEnabled(m, 60));
  EXPECT_FALSE(IsMenuItemEnabled(m, -1));
}

TEST_F(MenuTest, ItemSettingsReadBack) {
  MenuHandle m = Make(7, "M", "A;B");
  CheckMenuItem(m, 1, true);
  SetItemStyle(m, 2, italic | bold);
  SetItemCmd(m, 2, 'K');
  SetItemIcon(m, 1, 3);
  SInt16 mark = 0, key = 0, icon = 0;
  Style style = 0;
  GetItemMark(m, 1, &mark);
  GetItemStyle(m, 2, &style);
  GetItemCmd(m, 2, &key);
  GetItemIcon(m, 1, &icon);
  EXPECT_EQ(mark, checkMark);
  EXPECT_EQ(style, italic | bold);
  EXPECT_EQ(key, 'K');
  EXPECT_EQ(icon, 3);
  CheckMenuItem(m, 1, false);
  GetItemMark(m, 1, &mark);
  EXPECT_EQ(mark, noMark);

  // A hierarchical item: the key 0x1B and the submenu ID in the mark.
  SetItemCmd(m, 1, hMenuCmd);
  SetItemMark(m, 1, 130);
  EXPECT_EQ(GetItemSubmenuID(m, 1), 130);
  EXPECT_EQ(GetItemSubmenuID(m, 2), 0);

  // Out of range items change nothing and read as nothing.
  SetItemMark(m, 9, 'x');
  GetItemMark(m, 9, &mark);
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(ItemText(m, 0), "");
  EXPECT_EQ(GetMenuID(m), 7);
  Str255 title;
  GetMenuTitle(m, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "M");
}

TEST_F(MenuTest, SizeFollowsTheItems) {
  MenuHandle m = Make(1, "M", "Short");
  SInt16 narrow = (**m).menuWidth;
  EXPECT_EQ((**m).menuHeight, 16);
  AppendMenu(m, PStr("A much longer item text"));
  EXPECT_GT((**m).menuWidth, narrow);
  EXPECT_EQ((**m).menuHeight, 32);
  SInt16 before = (**m).menuWidth;
  SetItemCmd(m, 2, 'L');  // room for the Command key
  EXPECT_GT((**m).menuWidth, before);
  // Padding item 1 with spaces widens the menu once it is the widest.
  SInt16 wide = (**m).menuWidth;
  std::string padded = "Short";
  while ((**m).menuWidth <= wide && padded.size() < 200) {
    padded += ' ';
    SetMenuItemText(m, 1, PStr(padded));
    CalcMenuSize(m);
  }
  EXPECT_GT((**m).menuWidth, wide);
  // An item with a large icon is taller.
  SetItemIcon(m, 1, 1);
  EXPECT_EQ((**m).menuHeight, 36 + 16);
}

// 'MENU' bytes: ID, width, height, procID, filler, flags, title, items.
std::vector<uint8_t> MenuBytes(SInt16 id, UInt32 flags, const std::string& title,
                               const std::vector<std::pair<std::string, std::array<UInt8, 4>>>& items) {
  std::vector<uint8_t> b;
  auto word = [&](int v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
  };
  word(id), word(0), word(0), word(0), word(0);
  word(static_cast<int>(flags >> 16)), word(static_cast<int>(flags & 0xFFFF));
  b.push_back(static_cast<uint8_t>(title.size()));
  b.insert(b.end(), title.begin(), title.end());
  for (const auto& [text, extra] : items) {
    b.push_back(static_cast<uint8_t>(text.size()));
    b.insert(b.end(), text.begin(), text.end());
    b.insert(b.end(), extra.begin(), extra.end());
  }
  b.push_back(0);
  return b;
}

TEST_F(MenuTest, MenuResourcesGiveItemsDividersAndSubmenus) {
  OpenResources({{'MENU', 128,
                  MenuBytes(128, 0xFFFFFFF3, "File",  // item 2 disabled, 3 a divider
                            {{"Open", {0, 'O', 0, 0}},
                             {"Close", {0, 'W', 0, bold}},
                             {"-", {0, 0, 0, 0}},
                             {"Recent", {0, hMenuCmd, 130, 0}}})}});
  MenuHandle m = Keep(GetMenu(128));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ((**m).title, "File");
  EXPECT_EQ(GetMenuID(m), 128);
  ASSERT_EQ(CountMenuItems(m), 4);
  EXPECT_TRUE(IsMenuItemEnabled(m, 1));
  EXPECT_FALSE(IsMenuItemEnabled(m, 2));
  EXPECT_FALSE(IsMenuItemEnabled(m, 3));
  EXPECT_TRUE((**m).items[2].divider);
  EXPECT_EQ(GetItemSubmenuID(m, 4), 130);
  EXPECT_GT((**m).menuWidth, 0);  // worked out though the resource says 0
  EXPECT_EQ((**m).menuHeight, 64);
  // Each GetMenu makes a menu of its own.
  MenuHandle again = Keep(GetMenu(128));
  EXPECT_NE(again, m);
  EXPECT_EQ(GetMenu(999), nullptr);
}

TEST_F(MenuTest, ResourceNamesBecomeSortedItems) {
  OpenResources({});
  auto add = [](SInt16 id, const char* name) {
    Handle h = NewHandle(1);
    AddResource(h, 'FONT', id, PStr(name));
  };
  add(1, "Zeta");
  add(2, "alpha");
  add(3, ".Hidden");
  add(4, "%private");
  add(5, "Beta");
  MenuHandle m = Make(1, "Fonts", "First");
  AppendResMenu(m, 'FONT');
  ASSERT_EQ(CountMenuItems(m), 4);
  EXPECT_EQ(ItemText(m, 2), "alpha");
  EXPECT_EQ(ItemText(m, 3), "Beta");
  EXPECT_EQ(ItemText(m, 4), "Zeta");
  InsertResMenu(m, 'NONE', 1);
  EXPECT_EQ(CountMenuItems(m), 4);
}

TEST_F(MenuTest, ShortMemoryGivesNoMenu) {
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(NewMenu(1, PStr("M")), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
  memory_test::FailNthAllocation(0);
  MenuHandle m = Make(1, "M", "A");
  ASSERT_NE(m, nullptr);
  // A real handle of the memory service.
  EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(m)), static_cast<Size>(sizeof(MenuInfo)));
}

TEST(MenuData, RandomBytesAreReadSafely) {
  // Damaged 'MENU' data never reads past its end (the sanitizers watch).
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<UInt8>(seed >> 16);
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<UInt8> bytes(static_cast<size_t>(next() % 64));
    for (UInt8& b : bytes) b = next() % 4 == 0 ? 0 : next();
    MenuHandle m = NewMenuFromResourceData(bytes.data(), static_cast<Size>(bytes.size()));
    if (m) DisposeMenu(m);
  }
}

}  // namespace
