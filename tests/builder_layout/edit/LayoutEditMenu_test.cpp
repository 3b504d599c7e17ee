// The layout's Edit menu on objects: Cut and Paste through the builder's
// flavors, Clear by Backspace, Duplicate, each as an undoable step, and
// what the menu enables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutEditFixture.h"
#include "builder_core/window/BuilderClipboard.h"
#include "builder_layout/edit/LayoutEditMenu.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/clipboard/Scrap.h"
#include "platform/menus/Menu.h"
#include "platform/text/PascalStrings.h"
#include "shell/menus/Menus.h"

namespace {

using edit_test::Strings;

// Drives the window's edit procedure with menu codes and checks the outcome in three places: the
// desk and trash lists kept in the script, the flavors on the clipboard, and the text of the Undo
// item. The menu handle is built on first use and lives for one test.
class LayoutEditMenuTest : public layout_edit_test::LayoutEditTest {
 protected:
  // The clipboard outlives the window, so it is emptied here; a flavor left behind could enable
  // Paste in the next test.
  void TearDown() override {
    if (menu) DisposeMenu(menu);
    ZeroScrap();
    LayoutEditTest::TearDown();
  }
  void Edit(short code) { GraphicLayoutEdit(GetDialogWindow(graphic), code, 0); }
  // The window's Edit menu as the shell enables it.
  MenuHandle Enabled() {
    if (!menu) {
      // Menu titles are Pascal strings, length byte first. The literal is split because E and d
      // are hex digits and would otherwise be read as part of the \x04 escape.
      menu = NewMenu(301, reinterpret_cast<const unsigned char*>("\x04" "Edit"));
      for (int i = 0; i < 18; i++) AppendMenu(menu, reinterpret_cast<const unsigned char*>("\x01x"));
    }
    // The enabling request uses the same entry point as the commands, with the menu handle carried
    // in the last argument, where Edit passes 0.
    GraphicLayoutEdit(GetDialogWindow(graphic), edit_EnableItems, reinterpret_cast<intptr_t>(menu));
    return menu;
  }
  bool On(short item) { return IsMenuItemEnabled(Enabled(), item); }
  static Strings Desk() { return Values("BuilderData>>Desk"); }
  static Strings Trashed() { return Values("BuilderData>>Trash"); }
  // With a null handle GetScrap copies nothing and returns the flavor's size, or a negative error
  // if it is absent.
  static bool HasFlavor(SInt32 type) { return GetScrap(nullptr, static_cast<ResType>(type), nullptr) > 0; }

  MenuHandle menu = nullptr;
};

TEST_F(LayoutEditMenuTest, CutPutsBothObjectsOnTheClipboardAndPasteBothOnTheDesk) {
  OpenExperiment();
  SelectOnly({"G2", "B1"});
  Edit(edit_Cut);
  EXPECT_TRUE(HasFlavor(kGroupScrap));
  EXPECT_TRUE(HasFlavor(kBlockScrap));
  EXPECT_EQ(Trashed(), (Strings{"B1", "G2"})) << "in walk order";
  EXPECT_EQ(Desk(), Strings{"T"}) << "what B1 left without owner";
  EXPECT_EQ(layout_test::UndoMenuText(), "Undo Cut");
  Idle();
  Edit(edit_Paste);
  // T was already there, so the two pasted objects make three; undoing the paste must leave T
  // alone.
  EXPECT_EQ(Desk().size(), 3u) << "both pasted onto the desk";
  EXPECT_EQ(layout_test::UndoMenuText(), "Undo Paste");
  Edit(edit_Undo);
  EXPECT_EQ(Desk(), Strings{"T"});
}

TEST_F(LayoutEditMenuTest, BackspaceClearsAndDuplicateCopiesOntoTheDesk) {
  OpenExperiment();
  SelectOnly({"G2"});
  Key(8);
  EXPECT_EQ(Trashed(), Strings{"G2"});
  EXPECT_EQ(layout_test::UndoMenuText(), "Undo Clear");
  Idle();
  SelectOnly({"B1"});
  Edit(edit_Duplicate);
  EXPECT_EQ(Desk().size(), 1u);
  EXPECT_EQ(layout_test::UndoMenuText(), "Undo Duplicate");
  EXPECT_EQ(Values("G1>>Blocks"), Strings{"B1"}) << "the original stays";
}

TEST_F(LayoutEditMenuTest, PasteIsEnabledByTheEventFlavorOrAKindsFlavor) {
  OpenExperiment();
  struct Case {
    SInt32 flavor;  // 0: an empty clipboard
    bool paste;
  };
  const char bytes[] = "x";
  for (const Case c : {Case{0, false}, Case{kEventScrap, true}, Case{kGroupScrap, true}, Case{kTrialScrap, true},
                       Case{kStimulusScrap, false}}) {
    // Each round starts from an empty clipboard, or the flavor of the round before would still
    // count.
    ZeroScrap();
    if (c.flavor) PutScrap(1, static_cast<ResType>(c.flavor), bytes);
    EXPECT_EQ(On(EditPasteItem), c.paste) << c.flavor;
  }
  SelectOnly({});
  EXPECT_FALSE(On(EditCutItem));
  EXPECT_FALSE(On(EditDuplicateItem));
  EXPECT_TRUE(On(EditSelectAll));
  SelectOnly({"Trash"});
  EXPECT_FALSE(On(EditCopyItem)) << "the trash does not count";
  SelectOnly({"G1"});
  for (short item : {EditCutItem, EditCopyItem, EditClearItem, EditDuplicateItem}) EXPECT_TRUE(On(item)) << item;
  // Even with an object selected, New and Import stay disabled in the layout.
  EXPECT_FALSE(On(EditNewItem));
  EXPECT_FALSE(On(EditImportItem));
}

}  // namespace
