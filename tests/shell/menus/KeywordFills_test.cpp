// The script editor's keyword menus as the shell's menu set-up fills them
// from the application's designer catalogue.
#include "MenuTestSupport.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_core/config/KeywordMenus.h"
#include "runtime/extensions/ExtensionRegistry.h"

namespace {

using KeywordFillTest = MenuTest;

TEST_F(KeywordFillTest, TheKeywordMenusListTheCataloguesTypes) {
  // The extensions and the designer configuration are read before SetUpMenus, which fills the
  // keyword menus from them.
  ReadAvailableQorExtensions();
  ReadDesignerConfiguration();
  ASSERT_GT(sbOdevCount, 0);
  // A fixed start for the submenu IDs, matching the range 101 to 215 that is disposed of at the
  // end.
  subMenuAdditionIndex = 101;
  SetUpMenus();
  MenuHandle exp = GetMenuHandle(234), act = GetMenuHandle(235), state = GetMenuHandle(236);
  ASSERT_NE(exp, nullptr);
  ASSERT_NE(act, nullptr);
  ASSERT_NE(state, nullptr);

  // The experiment's attributes come first, each followed by its submenus.
  ASSERT_GT(CountMenuItems(exp), 0);
  EXPECT_EQ(Text(exp, 1), std::string(expAttribTypes.attribs[0].attrib) + ":");
  // The checks inside the loop are skipped when no item matches, so the flag proves that the item
  // was there.
  bool textAttribs = false;
  for (SInt16 i = 1; i <= CountMenuItems(exp); i++) {
    if (Text(exp, i) != "Text Attribs") continue;
    textAttribs = true;
    MenuHandle sub = GetMenuHandle(GetItemSubmenuID(exp, i));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(Text(sub, 1), std::string(sbOdevs[0].attribs[0].attrib) + ":");
  }
  EXPECT_TRUE(textAttribs);

  bool runEvent = false;
  // |= keeps an earlier match while the loop goes on through the remaining items.
  for (SInt16 i = 1; i <= CountMenuItems(act); i++) runEvent |= Text(act, i) == "RunEvent[Event]";
  EXPECT_TRUE(runEvent);
  EXPECT_EQ(Text(state, 1), std::string(sbIdevs[0].name) + "[]");

  // IDs in the range that were not used give a null handle and are passed over. The menus go
  // before the catalogue they were filled from.
  for (SInt16 id = 101; id <= 215; id++)
    if (MenuHandle m = GetMenuHandle(id)) DisposeMenu(m);
  ForgetDesignerConfiguration();
}

}  // namespace
