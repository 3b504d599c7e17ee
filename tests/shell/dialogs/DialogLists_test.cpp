// Dialog lists and script menu items: which entries' dialogs run, where a
// list stops, and what it reports.
#include "shell/services/DialogRunner.h"

#include <vector>

#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "shell/dialogs/DialogTestSupport.h"
#include "shell/extensions/DialogModules.h"

namespace {

// The "Standard" module is replaced by a function that notes the name of the entry it is called
// for and returns `answer`, 1 for OK or 0 for a cancel. The tests build lists from script entries,
// run them, and compare the names in `ran` with the entries that should have had their dialog.
// Both members are static because the function captures nothing.
struct DialogListsTest : DialogTest {
  void SetUp() override {
    DialogTest::SetUp();
    ran.clear();
    dialog_modules::UseDialogModules({"Standard"}, [](EntryRef* entry, const char*, const char*) {
      char name[256] = "";
      GetEntryName(name, entry);
      ran.push_back(name);
      return answer;
    });
    answer = 1;
  }
  void TearDown() override {
    // The replacement goes before the base class takes down the script it works on.
    dialog_modules::ForgetDialogModules();
    DialogTest::TearDown();
  }
  static inline std::vector<std::string> ran;
  static inline SInt16 answer = 1;
};

TEST_F(DialogListsTest, TrueWordIsSkippedAndFalseWordStopsWithACancel) {
  Entry("A", "x");
  Entry("B", "x");
  // A runs because the true word is passed over. The false word then ends the list with 0, so B is
  // never reached.
  EntryRef* list = Entry("List", TrueWord() + " A " + FalseWord() + " B");
  EXPECT_EQ(DlogList(list), 0);
  EXPECT_EQ(ran, std::vector<std::string>{"A"});
}

TEST_F(DialogListsTest, CancelledDialogStopsTheList) {
  Entry("A", "x");
  Entry("B", "x");
  answer = 0;
  EXPECT_EQ(DlogList(Entry("List", "A B")), 0);
  EXPECT_EQ(ran, std::vector<std::string>{"A"});
}

TEST_F(DialogListsTest, UnknownNamesAndTokens) {
  // An unknown list counts as done and says nothing, while an unknown name inside a list gives a
  // message. That list returns 1 as well, although B no longer runs.
  EXPECT_EQ(DoDlogList("NoSuchList"), 1);
  EXPECT_EQ(messages.count(), 0u);
  Entry("B", "x");
  EXPECT_EQ(DlogList(Entry("List", "Nobody B")), 1);
  EXPECT_TRUE(ran.empty()) << "the rest of the list does not run";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("Nobody"), std::string::npos);
}

TEST_F(DialogListsTest, ListNamingItselfIsReportedAndPassedOver) {
  Entry("A", "x");
  EntryRef* list = Entry("Loop", "Loop A");
  // Unlike an unknown name, a list that names itself is only passed over after the message, and A
  // behind it still runs.
  EXPECT_EQ(DlogList(list), 1);
  EXPECT_EQ(ran, std::vector<std::string>{"A"});
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("Loop"), std::string::npos);
}

TEST_F(DialogListsTest, EntryWhoseBeforeListNamesItselfRunsOnce) {
  // The real module path is needed here, as the entry names the Edits module and its calls are
  // counted.
  dialog_modules::ForgetDialogModules();
  EntryRef* self = Entry("Self", "x\rDialog: Edits\rRunBefore: Self");
  Edits().onDCOD = [](DCODParams* p) { p->returnValue = 1; };
  EXPECT_EQ(RunDialog(self, nullptr), 1);
  EXPECT_EQ(Edits().calls, 1);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("Self"), std::string::npos);
}

TEST_F(DialogListsTest, MenuItemTriesItsTextBeforeTheTitledForm) {
  MenuHandle menu = NewMenu(502, reinterpret_cast<ConstStr255Param>("\x04Menu"));
  // The length byte 5 counts the ellipsis as well. The ellipsis is left out when the item's text
  // is looked up as an entry name.
  AppendMenuItemText(menu, reinterpret_cast<ConstStr255Param>("\x05Item\xC9"));
  AppendMenuItemText(menu, reinterpret_cast<ConstStr255Param>("\x05Other"));
  InsertMenu(menu, 0);
  Entry("Item", "x");
  Entry("Menu.Item", "x");
  Entry("Menu.Other", "x");
  EXPECT_EQ(RunMenuDialog(502, 1), 1);
  EXPECT_EQ(RunMenuDialog(502, 2), 1);
  // Both Item and Menu.Item exist, and the plain name wins. For the second item there is only the
  // form with the menu's title, so that one runs.
  EXPECT_EQ(ran, (std::vector<std::string>{"Item", "Menu.Other"}));
  // The menu leaves the menu bar before its memory is released.
  DeleteMenu(502);
  DisposeMenu(menu);
}

}  // namespace
