// The script's menus: which menus and items a menu-bar entry gives, their
// texts, keys and ellipses, separators, rejected tokens, submenus and
// their IDs over many rebuilds, and a submenu chain that leads back.
#include <set>

#include "MenuTestSupport.h"

namespace {

// The ellipsis as a single Mac Roman byte, which is how the item texts hold it; a UTF-8 literal
// would be three bytes and never match.
constexpr unsigned char kEllipsis = 0xC9;

struct ScriptMenusTest : MenuTest {
  // Called before SetUpMenus, so that the menus are built with an experiment current.
  void Experiment() {
    Entry("Exp", "1");
    MakeCurrent("Exp");
  }
};

TEST_F(ScriptMenusTest, MenuBarEntryGivesOneMenuPerReferencedEntry) {
  Experiment();
  // A function without a dialog keeps the item's text free of an ellipsis, so the texts below are
  // the bare names.
  Entry("A", "1\r" + Kw(__sgc_fn) + ": F");
  Entry("B", "1\r" + Kw(__sgc_fn) + ": F");
  Entry("M", "A \"-\" B\r" + Kw(__sgc_mn) + ": Tools");
  Entry("N", "A");
  // M and N name entries and become menus 502 and 503. x is plain text, so it gives neither a menu
  // nor a message.
  Entry(Kw(__sgc_me).c_str(), "M N x");
  SetUpMenus();
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
  EXPECT_EQ(firstScriptMenu, 502);
  MenuHandle m = GetMenuHandle(502);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(GetMenuHandle(503), nullptr);
  EXPECT_EQ(GetMenuHandle(504), nullptr);
  Str255 title;
  GetMenuTitle(m, title);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Tools");
  ASSERT_EQ(CountMenuItems(m), 3);
  EXPECT_EQ(Text(m, 1), "A");
  EXPECT_FALSE(IsMenuItemEnabled(m, 2)) << "the separator is a disabled line";
  EXPECT_EQ(Text(m, 3), "B");

  // The script menus stand between the Builder (or Utilities) and Windows menus.
  Rect tools, windowsTitle, utils;
  ASSERT_TRUE(GetMenuTitleRect(502, &tools));
  ASSERT_TRUE(GetMenuTitleRect(kWindowsMenu, &windowsTitle));
  ASSERT_TRUE(GetMenuTitleRect(kUtilitiesMenu, &utils));
  EXPECT_LT(utils.left, tools.left);
  EXPECT_LT(tools.left, windowsTitle.left);

  // The separator counts as item 2, so B is item 3. Choosing it must reach B's entry, which the
  // recorded call shows.
  EXPECT_EQ(DoCommand(Cmd(502, 3)), 1);
  ASSERT_EQ(RecordedDialogCalls().size(), 1u);
  EXPECT_TRUE(ReferenceSameEntry(RecordedDialogCalls()[0].entry, LocateEntry(const_cast<char*>("B"))));
  DoCommand(Cmd(502, 2));
  EXPECT_EQ(RecordedDialogCalls().size(), 1u) << "a separator runs nothing";
}

TEST_F(ScriptMenusTest, RejectedTokenIsReportedAndShiftsNoLaterItem) {
  Experiment();
  Entry("A", "1");
  Entry("B", "1");
  Entry("S", "1\r" + Kw(__sgc_sm) + ": A");
  Entry("Blank", "1\r" + Kw(__sgc_sm) + ": A\r" + Kw(__sgc_mn) + ": \"\"");
  // Six tokens give four items: "nothing" names no entry and is reported, and Blank is left out
  // without a message. The items after them close up, so B, the sixth token, is item 4.
  Entry("M", "A nothing Blank \"-\" S B");
  Entry(Kw(__sgc_me).c_str(), "M");
  SetUpMenus();
  ASSERT_EQ(messages.count(), 1u);
  char expected[512];
  std::snprintf(expected, sizeof expected, ConstantString(ZYM_SHELL_MESSAGES, __sgm_mnf, "%s"), "nothing");
  EXPECT_EQ(messages.last().text, expected);
  MenuHandle m = GetMenuHandle(502);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(CountMenuItems(m), 4) << "A, the separator, the submenu S and B";
  // These entries have no function, so their texts end in an ellipsis; comparing the first
  // character leaves that to the test of item texts.
  EXPECT_EQ(Text(m, 1).substr(0, 1), "A");
  EXPECT_FALSE(IsMenuItemEnabled(m, 2));
  EXPECT_EQ(GetItemSubmenuID(m, 3), kFirstSubmenuID) << "the first submenu is 51";
  EXPECT_EQ(Text(m, 4).substr(0, 1), "B");
  // The fourth token is the separator and the fourth item is B, so this fails if commands are
  // matched to token positions instead of item positions.
  DoCommand(Cmd(502, 4));
  ASSERT_EQ(RecordedDialogCalls().size(), 1u);
  EXPECT_TRUE(ReferenceSameEntry(RecordedDialogCalls()[0].entry, LocateEntry(const_cast<char*>("B"))));
  MenuHandle sub = GetMenuHandle(kFirstSubmenuID);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(CountMenuItems(sub), 1);
  // A choice in a submenu carries the submenu's own ID, not 502, and must lead to the entry listed
  // there.
  DoCommand(Cmd(kFirstSubmenuID, 1));
  ASSERT_EQ(RecordedDialogCalls().size(), 2u);
  EXPECT_TRUE(ReferenceSameEntry(RecordedDialogCalls()[1].entry, LocateEntry(const_cast<char*>("A"))));
}

TEST_F(ScriptMenusTest, ItemTextEllipsisAndKey) {
  Experiment();
  const std::string fn = Kw(__sgc_fn) + ": F";
  struct Case {
    const char* name;
    std::string text;
    std::string item;
    SInt16 key;
  };
  // An item without a function ends in an ellipsis. Having one removes it, and a dialog beside the
  // function brings it back. A name given in the entry replaces the entry's own, and a key is kept
  // apart from the text.
  const Case cases[] = {
      {"Plain", "1", std::string("Plain") + char(kEllipsis), 0},
      {"Func", "1\r" + fn, "Func", 0},
      {"FuncDial", "1\r" + fn + "\r" + Kw(__sgc_dial) + ": D", std::string("FuncDial") + char(kEllipsis), 0},
      {"Named", "1\r" + fn + "\r" + Kw(__sgc_in) + ": \"Do it\"", "Do it", 0},
      {"Keyed", "1\r" + fn + "\r" + Kw(__sgc_ky) + ": K", "Keyed", 'K'},
  };
  std::string tokens;
  for (const Case& c : cases) {
    Entry(c.name, c.text);
    tokens += std::string(c.name) + " ";
  }
  Entry("M", tokens);
  Entry(Kw(__sgc_me).c_str(), "M");
  SetUpMenus();
  MenuHandle m = GetMenuHandle(502);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(CountMenuItems(m), static_cast<SInt16>(std::size(cases)));
  SInt16 i = 1;
  for (const Case& c : cases) {
    EXPECT_EQ(Text(m, i), c.item) << c.name;
    SInt16 key = 0;
    GetItemCmd(m, i, &key);
    EXPECT_EQ(key, c.key) << c.name;
    ++i;
  }
}

TEST_F(ScriptMenusTest, RebuildsKeepSubmenuIdsInTheirRangeAndFree) {
  Experiment();
  Entry("A", "1");
  std::string tokens;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "S" + std::to_string(i);
    Entry(name.c_str(), "1\r" + Kw(__sgc_sm) + ": A");
    tokens += name + " ";
  }
  Entry("M", tokens);
  Entry(Kw(__sgc_me).c_str(), "M");
  // 300 rounds of five submenus make 1,500 in all, so the IDs can stay in their range only if
  // clearing the menus frees them for use again.
  for (int round = 0; round < 300; ++round) {
    ClearMenus();
    SetUpMenus();
    MenuHandle m = GetMenuHandle(502);
    ASSERT_NE(m, nullptr);
    // A set drops duplicates, so five members mean that the five submenus have different IDs.
    std::set<SInt16> ids;
    for (SInt16 item = 1; item <= CountMenuItems(m); ++item) {
      const SInt16 id = GetItemSubmenuID(m, item);
      ASSERT_GE(id, kFirstSubmenuID) << round;
      ASSERT_LT(id, kFirstKeywordMenu) << round;
      ids.insert(id);
    }
    ASSERT_EQ(ids.size(), 5u) << "round " << round;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ScriptMenusTest, SubmenuNamingItsOwnEntryIsReportedAndCut) {
  Experiment();
  Entry("A", "1");
  // The list leads back to the entry it belongs to. Followed without a check, each level would
  // open another Loop and the build would not end.
  Entry("Loop", "1\r" + Kw(__sgc_sm) + ": A Loop");
  Entry("M", "Loop A");
  Entry(Kw(__sgc_me).c_str(), "M");
  SetUpMenus();
  ASSERT_EQ(messages.count(), 1u);
  char expected[512];
  std::snprintf(expected, sizeof expected, ConstantString(ZYM_SHELL_MESSAGES, __sgm_mnloop, "%s"), "Loop");
  EXPECT_EQ(messages.last().text, expected);
  MenuHandle m = GetMenuHandle(502);
  ASSERT_NE(m, nullptr);
  // Loop keeps its place in M with a submenu of one item, A; the second Loop, inside it, is what
  // gets cut.
  EXPECT_EQ(CountMenuItems(m), 2);
  MenuHandle sub = GetMenuHandle(kFirstSubmenuID);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(CountMenuItems(sub), 1) << "the looping item is left out";
  EXPECT_NE(GetMenuHandle(kWindowsMenu), nullptr) << "the bar is still built";
}

TEST_F(ScriptMenusTest, TextTokensInTheMenuBarAddNoMenu) {
  Experiment();
  // Neither x nor y is an entry. With no menu made, `firstScriptMenu` stays 0 instead of naming an
  // ID that is not there.
  Entry(Kw(__sgc_me).c_str(), "x y");
  SetUpMenus();
  EXPECT_EQ(GetMenuHandle(502), nullptr);
  EXPECT_EQ(firstScriptMenu, 0);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ScriptMenusTest, UnlinkingAnUnknownMenuIsReported) {
  // No menu has the ID 777, so the call has nothing to unlink and must say so.
  UnlinkMenu(777);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_badunk, "?"));
}

TEST_F(ScriptMenusTest, ClearingDisposesScriptMenusAndKeepsTheShells) {
  Experiment();
  Entry("A", "1");
  Entry("M", "A");
  Entry(Kw(__sgc_me).c_str(), "M");
  SetUpMenus();
  // The handle is kept to compare after the rebuild. The same handle then means that the menu was
  // taken out of the bar and put back, with its memory still in use.
  MenuHandle file = GetMenuHandle(kFileMenu);
  ASSERT_NE(file, nullptr);
  ClearMenus();
  // Both lookups give null after the clearing, but for different reasons: the script's menu is
  // disposed of, while the File menu has merely left the bar.
  EXPECT_EQ(GetMenuHandle(502), nullptr);
  EXPECT_EQ(GetMenuHandle(kFileMenu), nullptr);
  EXPECT_EQ(numMenus, 0);
  SetUpMenus();
  EXPECT_EQ(GetMenuHandle(kFileMenu), file) << "the application's menus come back, not loaded again";
}

}  // namespace
