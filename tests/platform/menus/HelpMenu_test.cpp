// The system's Help menu: made once, at the bar's end, and kept there when
// other menus are appended after it.
#include "platform/menus/HelpMenu.h"

#include "MenuTestSupport.h"

namespace {

TEST_F(MenuTest, HelpMenuStaysAtTheEndOfTheBar) {
  Make(1, "File");
  MenuHandle help = nullptr;
  SInt16 first = 0;
  ASSERT_EQ(HMGetHelpMenu(&help, &first), noErr);
  ASSERT_NE(help, nullptr);
  Keep(help);
  EXPECT_EQ(first, 1);
  MenuHandle again = nullptr;
  HMGetHelpMenu(&again, nullptr);
  EXPECT_EQ(again, help) << "one Help menu";

  InsertMenu(made_[0], 0);
  InsertMenu(Make(2, "Edit"), 0);
  Rect file, edit, helpTitle;
  ASSERT_TRUE(GetMenuTitleRect(1, &file));
  ASSERT_TRUE(GetMenuTitleRect(2, &edit));
  ASSERT_TRUE(GetMenuTitleRect(kHMHelpMenuID, &helpTitle));
  EXPECT_LT(file.left, edit.left);
  EXPECT_LT(edit.left, helpTitle.left) << "menus appended later go before Help";
}

}  // namespace
