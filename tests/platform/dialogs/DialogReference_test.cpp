// Dialogs their owners fill before showing: the reference value holds a
// whole host pointer to the owner's state, and a dialog made hidden draws
// nothing on the screen while its items are set.
#include "DialogTestSupport.h"

namespace {

using DialogReferenceTest = DialogTest;

TEST_F(DialogReferenceTest, TheReferenceValueHoldsAHostPointer) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetWRefCon(d), 0) << "the template's value";
  struct State {
    int value;
  } state{7};
  // A heap or stack address on this host lies above 32 bits.
  const auto wide = reinterpret_cast<intptr_t>(&state);
  SetWRefCon(d, wide);
  EXPECT_EQ(GetWRefCon(d), wide);
  EXPECT_EQ(reinterpret_cast<State*>(GetWRefCon(d))->value, 7);
  SetWRefCon(d, -1);
  EXPECT_EQ(GetWRefCon(d), -1) << "a negative value stays negative";
}

TEST_F(DialogReferenceTest, AHiddenDialogDrawsNothingOnTheScreen) {
  const Rect bounds{100, 100, 200, 300};
  const Rect screenArea{100, 100, 200, 300};
  const std::vector<bool> before = Pixels(screenArea);
  Handle items = NewHandle(0);
  // One edit field and one static text, both with text to draw.
  const unsigned char list[] = {0, 1,                                            // two items
                                0, 0, 0, 0, 0, 10, 0, 10, 0, 26, 0, 150, 16, 4, 'a', 'b', 'c', 'd',
                                0, 0, 0, 0, 0, 40, 0, 10, 0, 56, 0, 150, 8, 4, 'w', 'x', 'y', 'z'};
  PtrAndHand(list, items, sizeof list);
  DialogPtr d = NewColorDialog(nullptr, &bounds, PStr("Hidden"), false, noGrowDocProc, kFirstWindowOfClass, false,
                               0, items);
  ASSERT_NE(d, nullptr);
  made_.push_back(d);
  SetPort(d);
  Handle h = nullptr;
  GetDialogItem(d, 2, nullptr, &h, nullptr);
  SetDialogItemText(h, PStr("Drawn while hidden"));
  DrawDialog(d);
  EXPECT_EQ(Pixels(screenArea), before);
  ShowWindow(d);
  DrawDialog(d);
  EXPECT_NE(Pixels(screenArea), before) << "shown, it draws";
}

}  // namespace
