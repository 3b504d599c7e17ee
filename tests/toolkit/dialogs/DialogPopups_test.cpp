// Pop-up items: a new choice is stored, drawn and answered; the same
// choice or a release outside the menu answers 0 and changes nothing.
#include "toolkit/dialogs/DialogPopups.h"

#include "DialogsTestSupport.h"
#include "platform/menus/MenuBar.h"
#include "toolkit/drawing/PopUpMenus.h"

namespace {

constexpr short kItem = 1;
constexpr short kMenuID = 300;
// The height of a pop-up menu's item on the screen.
constexpr short kPanelItemHeight = 16;

class DialogPopups : public ToolkitDialogTest {
 protected:
  void SetUp() override {
    ToolkitDialogTest::SetUp();
    ItemList items;
    items.Add(userItem, Rect{40, 40, 59, 200});
    d = Dialog(items);
    ASSERT_NE(d, nullptr);
    menu = NewMenu(kMenuID, PStr("Colour"));
    ASSERT_NE(menu, nullptr);
    AppendMenu(menu, PStr("Red;Green;Blue"));
    rec = DialogPopupRec{menu, 2};
    SetDialogPopupRec(d, &rec);
    SetDItemProc(d, kItem, DialogPopupDrawProc);
    DrawDialog(d);
  }
  void TearDown() override {
    SetDialogPopupRec(d, nullptr);
    DisposeMenu(menu);
    ToolkitDialogTest::TearDown();
  }

  // Pressed on the current item and released on `item` (0: outside).
  void ChooseWithMouse(short item) {
    Rect r{};
    GetDItemRect(d, kItem, &r);
    Point at{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)};
    LocalToGlobal(&at);
    auto place = [&](short i) {
      return Point{static_cast<short>(at.v + (i - rec.current) * kPanelItemHeight + kPanelItemHeight / 2),
                   static_cast<short>(at.h + 10)};
    };
    const Point release = item ? place(item) : Point{static_cast<short>(at.v + 200), static_cast<short>(at.h + 300)};
    const UInt32 t = TickCount();
    input_.MouseDown(place(rec.current), 0, t);
    input_.MoveMouse(release, t + 2);
    input_.MouseUp(release, t + 4);
  }

  DialogPtr d = nullptr;
  MenuHandle menu = nullptr;
  DialogPopupRec rec{};
};

TEST_F(DialogPopups, ANewChoiceIsStoredAndAnswered) {
  ChooseWithMouse(3);
  EXPECT_EQ(DialogPopupClick(d, kItem), 3);
  EXPECT_EQ(rec.current, 3);
  EXPECT_EQ(GetMenuHandle(kMenuID), nullptr) << "the menu leaves the menu list again";
  // The pop-up shows the new choice: drawing it again with 3 changes
  // nothing, with the old choice it would.
  const ScreenImage shown = Snapshot();
  DrawPopUpMenu(d, menu, kItem, 3);
  EXPECT_EQ(Snapshot().pixels, shown.pixels);
  DrawPopUpMenu(d, menu, kItem, 2);
  EXPECT_NE(Snapshot().pixels, shown.pixels);
}

TEST_F(DialogPopups, TheSameChoiceOrNoneChangesNothing) {
  for (short release : {short{2}, short{0}}) {
    SCOPED_TRACE(release);
    FlushEvents(everyEvent, 0);
    const ScreenImage before = Snapshot();
    ChooseWithMouse(release);
    int16_t current = rec.current;
    EXPECT_EQ(StandardPopupClick(d, menu, kItem, &current), 0);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(Snapshot().pixels, before.pixels) << "the pop-up is not drawn again";
  }
}

}  // namespace
