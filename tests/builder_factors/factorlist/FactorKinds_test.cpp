// Factor kinds and rows: the list types and kind icons, the row
// arithmetic of the window's sets, and the palette's factor-kind pop-up.
#include "FactorListFixture.h"
#include "builder_factors/factorlist/PaletteFactorType.h"

namespace factorlist_test {
namespace {

TEST(FactorKinds, ListTypesAndKindIconsMapBothWays) {
  const std::pair<short, short> pairs[] = {{ft_Compact, 187}, {ft_File, 194}, {ft_Single, 195}, {ft_Free, 183}};
  for (auto [type, icon] : pairs) {
    EXPECT_EQ(FigureIconType(type), icon);
    EXPECT_EQ(TranslateIconType(icon), type);
  }
  EXPECT_EQ(TranslateIconType(188), ft_Compact) << "any other icon is a compact list";
  EXPECT_EQ(FigureIconType(5), 0);
}

TEST(FactorKinds, RowsAndPositionsOfSets) {
  // Sets 2, 0, 1: rows a b X X X | X X X | c X X X.
  ListWindowData data;
  data.sets = newinfstr(16);
  for (short s : {2, 0, 1}) infaddint(data.sets, s);
  struct Case {
    short row, pos, set;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {4, 1, 0}, {5, 2, 1}, {7, 2, 1},
                        {8, 2, 2}, {9, 2, 2}, {11, 2, 2}, {12, 3, -1}, {40, 3, -1}};
  for (const Case& c : cases) {
    short set = 99;
    EXPECT_EQ(CellToPosition(data.sets, c.row, &set), c.pos) << "row " << c.row;
    EXPECT_EQ(set, c.set) << "row " << c.row;
  }
  const std::pair<short, short> rows[] = {{0, 0}, {1, 1}, {2, 8}, {3, 12}, {4, -1}};
  for (auto [pos, row] : rows) EXPECT_EQ(PositionToCell(&data, pos), row) << "position " << pos;
  tossinfstr(data.sets);
}

class PaletteKindTest : public FactorListTest {};

TEST_F(PaletteKindTest, ThePopUpGivesTheChosenKindsIconAndOffersNoFileLists) {
  OpenLines(ThreeFactors());
  const Point at{200, 200};
  // The palette's tool is pressed: the menu opens with the current kind
  // (a compact list, item 1) under the mouse, 16 pixels an item.
  const std::pair<short, short> cases[] = {{3, 195}, {4, 183}, {2, 0}};
  for (auto [item, icon] : cases) {
    input->MouseDown(at, 0, TickCount() + 1);
    Drain();
    const Point over{static_cast<short>(at.v + (item - 1) * 16 + 2), static_cast<short>(at.h + 10)};
    input->MoveMouse(over, TickCount() + 4);
    input->MouseUp(over, TickCount() + 8);
    EXPECT_EQ(ChangePaletteFactorType(187), icon) << "item " << item;
    Drain();
  }
  EXPECT_TRUE(IsMenuItemEnabled(factorTypes, 2)) << "the file-list item is enabled again afterwards";
}

}  // namespace
}  // namespace factorlist_test
