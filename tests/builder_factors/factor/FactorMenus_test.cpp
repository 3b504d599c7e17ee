// The factor window's Edit menu by the active list and the kind, and its
// layout after the window grows.
#include <string>

#include "builder_factors/factor/FactorFixture.h"
#include "shell/menus/Menus.h"

namespace {

using namespace factor_test;

// F keeps its two levels and their colours in the script itself. FF names a ListFile and gives
// Word a Column, and that makes it the kind for which the cases below expect nothing but Copy.
const Strings kFactors = Join({
    {"F::", "\tIsList: 1", "\tLevels: A B", "\tColor: a b",
     "FF::", "\tIsList: 1", "\tListFile: FileRef(\"w.txt\")", "\tLevels: x x", "\tWord: a b", "\t\tColumn:> 1",
     "BuilderData::"},
    FactorData("F", "Color ;"),
    FactorData("FF", "Word ;"),
});

class FactorMenuTest : public FactorTest {
 protected:
  void SetUp() override {
    FactorTest::SetUp();
    // Menu titles are Pascal strings with the length in the first byte. The literal is split
    // because E is a hex digit: written as one piece, the escape would run on into the word.
    edit = NewMenu(kEditMenu, reinterpret_cast<const unsigned char*>("\x04" "Edit"));
    // Enabled looks items up by number, so the titles don't matter, but the menu must be long
    // enough to hold the item numbers asked for.
    for (int i = 0; i < 18; i++) AppendMenu(edit, reinterpret_cast<const unsigned char*>("\x04" "Item"));
  }
  void TearDown() override {
    DisposeMenu(edit);
    FactorTest::TearDown();
  }
  // The enabled items among Cut, Copy, Paste, Clear, Duplicate, New, Get.
  std::string Enabled(WindowPtr w) {
    // The menu handle travels in the integer parameter, and intptr_t is wide enough to carry a
    // pointer whole.
    FactorEdit(w, edit_EnableItems, reinterpret_cast<intptr_t>(edit));
    std::string out;
    const std::pair<short, const char*> items[] = {{EditCutItem, "cut"},   {EditCopyItem, "copy"},
                                                   {EditPasteItem, "paste"}, {EditClearItem, "clear"},
                                                   {EditDuplicateItem, "dup"}, {EditNewItem, "new"},
                                                   {EditImportItem, "get"}};
    // Names are joined by single blanks in the order of the table, not of the menu, so an expected
    // string has to list them in that order: "cut copy clear dup new".
    for (const auto& [item, name] : items)
      if (IsMenuItemEnabled(edit, item)) out += std::string(out.empty() ? "" : " ") + name;
    return out;
  }
  MenuHandle edit = nullptr;
};

TEST_F(FactorMenuTest, TheActiveListAndTheKindDecideTheEditItems) {
  OpenLines(kFactors);
  struct Case {
    const char* factor;
    short active;
    bool text;  // 'TEXT' on the clipboard
    const char* want;
  } cases[] = {
      {"F", fw_Levels, false, "cut copy clear dup new"},
      {"F", fw_MatrixFocus, false, "copy new"},
      {"F", fw_MatrixFocus, true, "copy paste new"},
      {"F", fw_Attribs, false, "cut copy clear new"},
      {"FF", fw_MatrixFocus, true, "copy"},
      {"FF", fw_Levels, false, "copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.factor) + " " + std::to_string(c.active));
    WindowPtr w = Open(c.factor);
    ASSERT_NE(w, nullptr);
    Select(w, {0}, 0);
    Activate(w, c.active);
    // The clipboard outlives the window, so text put there by one case would still be offered to
    // Paste in the next.
    ZeroScrap();
    if (c.text) PutScrap(1, 'TEXT', "x");
    EXPECT_EQ(Enabled(w), c.want);
    CloseFactorWindow(w);
  }
}

TEST_F(FactorMenuTest, GrowingMovesTheButtonsAndWidensTheLists) {
  OpenLines(kFactors);
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  // Reads the item's rectangle at the moment of the call, so the same helper serves before and
  // after the resize.
  auto box = [&](short item) {
    Rect r{};
    GetDItemRect(GetDialogFromWindow(w), item, &r);
    return r;
  };
  const Rect edit0 = box(fw_Edit), matrix0 = box(fw_Matrix), levels0 = box(fw_Levels), bar0 = box(fw_LevelBar);
  // SizeWindow takes a width and a height. The port's right and bottom edges stand for them as
  // long as its origin is at 0, 0, so this makes the window 40 wider and 30 taller.
  SizeWindow(w, static_cast<int16_t>(w->portRect.right + 40), static_cast<int16_t>(w->portRect.bottom + 30), true);
  // The layout is asked for explicitly here, after the size has changed.
  ResizeFactorWindow(w, 0);
  EXPECT_EQ(box(fw_Edit).left, edit0.left + 40);
  EXPECT_EQ(box(fw_Edit).top, edit0.top + 30);
  EXPECT_EQ(box(fw_Matrix).right, matrix0.right + 40);
  EXPECT_EQ(box(fw_Matrix).bottom, matrix0.bottom + 30);
  EXPECT_EQ(box(fw_Levels).right, levels0.right) << "the levels keep their width";
  EXPECT_EQ(box(fw_Levels).bottom, levels0.bottom + 30);
  EXPECT_EQ(box(fw_LevelBar).left, bar0.left + 40);
  Rect view{};
  GetListViewBounds(D(w)->values, &view);
  // The values list has bounds of its own beside those of the dialog item, and the two right edges
  // must still agree after the layout.
  EXPECT_EQ(view.right, box(fw_Matrix).right);
  const Rect after = box(fw_Edit);
  ResizeFactorWindow(w, 0);
  EXPECT_EQ(box(fw_Edit).left, after.left) << "an unchanged size lays out nothing";
}

}  // namespace
