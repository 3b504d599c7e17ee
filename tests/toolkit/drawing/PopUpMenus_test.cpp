// Pop-up menus in dialog items: sized to their widest item, drawn plain or
// dimmed, and chosen from with a scripted mouse.
#include "toolkit/drawing/PopUpMenus.h"

#include "DrawingTestSupport.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/text/PascalStrings.h"

namespace {

// Draws, sizes and clicks a pop-up in a one-item dialog, then checks the item's box, the screen
// pixels, the port's text state and the menu's texts. SetUp makes a fresh dialog and a three-item
// menu for each test. ItemRect reads the box back from the dialog, since setting up the pop-up
// resizes it, and TextArea and the click points are worked out from that box, so the pop-up has to
// be set up or drawn before they are used. Mouse input is queued through input_ before the call
// that is to track it.
constexpr SInt16 kMenuID = 200;
constexpr short kItem = 1;
constexpr SInt16 kPanelItemHeight = 16;

class PopUpMenus : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // Rectangles are top, left, bottom, right: the item starts 20 high and 40 wide, too narrow for
    // the longest text, so the sizing test can see it grow.
    dial = Dialog(Rect{100, 100, 300, 400}, {Rect{20, 20, 40, 60}});
    ASSERT_NE(dial, nullptr);
    menu = Menu(kMenuID, "Red;Green;Blue-green-grey");
    ASSERT_NE(menu, nullptr);
  }
  Rect ItemRect() const {
    int16_t type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dial, kItem, &type, &h, &r);
    return r;
  }
  // The pixels inside the pop-up's frame, left of its arrow.
  std::vector<uint32_t> TextArea() const {
    // The insets keep the frame and the arrow out of the pixel comparisons, which would otherwise
    // count them as text. A box from row 20 to 39 gives rows 22 to 35.
    const Rect r = ItemRect();
    const Rect inside{static_cast<short>(r.top + 2), static_cast<short>(r.left + 2), static_cast<short>(r.bottom - 3),
                      static_cast<short>(r.right - 19)};
    return ScreenPixels(GlobalOf(inside));
  }
  static std::string ItemText(MenuHandle m, short item) {
    Str255 s;
    GetMenuItemText(m, item, s);
    return std::string(reinterpret_cast<char*>(s + 1), s[0]);
  }

  DialogPtr dial = nullptr;
  MenuHandle menu = nullptr;
  InputDriver input_;
};

TEST_F(PopUpMenus, TheItemIsSizedToTheWidestMenuItem) {
  TextFont(0);
  TextSize(12);
  SetItemStyle(menu, 2, bold);
  struct Case {
    const char* name;
    short markedItem;  // 0 for none
  };
  for (const Case& c : {Case{"no marks", 0}, Case{"a marked item", 3}}) {
    SCOPED_TRACE(c.name);
    // The mark stays in the menu from here on, so the case without marks has to run first.
    if (c.markedItem) SetItemMark(menu, c.markedItem, checkMark);
    SetUpPopUpMenu(dial, menu, kItem, 2);
    const Rect r = ItemRect();
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 20 + 19);
    // Setting up leaves the port in item 2's bold. Without going back to plain, StringWidth would
    // give the bold width and the expected range would be wrong.
    TextFace(normal);
    const short widest = static_cast<short>(StringWidth(PStr("Blue-green-grey")) + (c.markedItem ? 11 : 0));
    // The text is widened by whole spaces, so its width can pass the needed one by less than a
    // space. With a widest item of 100 and a space of 4 pixels, 118 to 121 are accepted.
    const short padded = static_cast<short>(r.right - r.left - 23);
    EXPECT_GE(padded, widest + 18);
    EXPECT_LT(padded, widest + 18 + CharWidth(' '));
    EXPECT_EQ(ItemText(menu, 1), "Red") << "the padding is the pop-up's, not the menu's";
  }
  // The loop ended with a plain face, so the pop-up is set up once more before the style is
  // checked.
  SetUpPopUpMenu(dial, menu, kItem, 2);
  EXPECT_EQ(qd.thePort->txFace, bold) << "left at the current item's style";
}

TEST_F(PopUpMenus, ANegativeCurrentItemDrawsThatItemDimmed) {
  struct Case {
    const char* name;
    int16_t depth;
  };
  for (const Case& c : {Case{"a real grey", 32}, Case{"the grey pattern", 1}}) {
    SCOPED_TRACE(c.name);
    UseScreens({{Rect{0, 0, 768, 1024}, c.depth}});
    // SetUp's dialog was made on the earlier screens, so each depth gets its own.
    dial = Dialog(Rect{100, 100, 300, 400}, {Rect{20, 20, 40, 60}});
    ASSERT_NE(dial, nullptr);
    // A font, size and style set here on purpose: the checks at the end of the loop show that
    // drawing gives them back.
    TextFont(kFontIDMonaco);
    TextSize(9);
    TextFace(italic);

    DrawPopUpMenu(dial, menu, kItem, 3);
    const std::vector<uint32_t> plain = TextArea();
    DrawPopUpMenu(dial, menu, kItem, -3);
    const std::vector<uint32_t> dimmed = TextArea();
    DrawPopUpMenu(dial, menu, kItem, 2);
    const std::vector<uint32_t> other = TextArea();

    int plainDark = 0, dimmedBlack = 0, dimmedMarked = 0, dimmedOutsidePlain = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
      // The top byte of a pixel is masked off before comparing; in the rest, 0xFFFFFF is white and
      // 0 is black.
      const bool p = (plain[i] & 0xFFFFFF) != 0xFFFFFF, d = (dimmed[i] & 0xFFFFFF) != 0xFFFFFF;
      plainDark += p;
      dimmedBlack += (dimmed[i] & 0xFFFFFF) == 0;
      dimmedMarked += d;
      // Dimming may lighten or remove pixels of the text but not add some, so a pixel marked here
      // and white in the plain drawing would mean another text or place.
      dimmedOutsidePlain += d && !p;
    }
    EXPECT_GT(plainDark, 0);
    EXPECT_GT(dimmedMarked, 0);
    EXPECT_EQ(dimmedOutsidePlain, 0) << "the dimmed text is item 3's";
    EXPECT_NE(plain, other) << "another item draws another text";
    // At 32 bits the text can be a true grey, so no pixel may be black. At 1 bit there is only
    // black and white, and dimming shows as fewer dark pixels.
    if (c.depth == 32) {
      EXPECT_EQ(dimmedBlack, 0) << "grey, not black";
    } else {
      EXPECT_LT(dimmedMarked, plainDark) << "half the pixels cleared";
    }
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore, (RGBColor{0, 0, 0}));
    EXPECT_EQ(qd.thePort->pnPat, patterns::kBlack);
    EXPECT_EQ(qd.thePort->txFont, kFontIDMonaco);
    EXPECT_EQ(qd.thePort->txSize, 9);
    EXPECT_EQ(qd.thePort->txFace, italic);
  }
}

TEST_F(PopUpMenus, AClickChoosesFromTheMenuPoppedUpAtTheItem) {
  DrawPopUpMenu(dial, menu, kItem, 3);
  const Rect r = ItemRect();
  const Point at = [&] {
    Point p{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)};
    LocalToGlobal(&p);
    return p;
  }();
  // The menu pops up with its current item over the dialog item, so another item is whole rows
  // away. For current 3 and item 2 the point is at.v - 16 + 8, the middle of the row above.
  auto itemPoint = [&](short current, short item) {
    return Point{static_cast<short>(at.v + (item - current) * kPanelItemHeight + kPanelItemHeight / 2),
                 static_cast<short>(at.h + 10)};
  };
  // Pressed on the current item 3, released on item 2.
  UInt32 t = TickCount() + 1;
  // The whole gesture is queued first because ClickPopUpMenu does not return until the mouse is
  // released; the rising times put the move before the release.
  input_.MouseDown(itemPoint(3, 3), 0, 0);
  input_.MoveMouse(itemPoint(3, 2), t + 2);
  input_.MouseUp(itemPoint(3, 2), t + 4);
  // The menu ID is in the high word and the item in the low one: 200 * 65536 + 2 = 13107202.
  EXPECT_EQ(ClickPopUpMenu(dial, menu, kItem, 1, 3), (SInt32{kMenuID} << 16) | 2);
  EXPECT_EQ(ItemText(menu, 1), "Red") << "item 1's widening is taken back";
  FlushEvents(everyEvent, 0);
}

TEST_F(PopUpMenus, ADimmedOrEmptyPopUpAnswersNothingAndShowsNothing) {
  DrawPopUpMenu(dial, menu, kItem, -3);
  const ScreenImage before = ReadScreenImage();
  const Rect item = GlobalOf(ItemRect());
  input_.Click(Point{static_cast<short>(item.top + 5), static_cast<short>(item.left + 5)}, 0, 0, 2);
  EXPECT_EQ(ClickPopUpMenu(dial, menu, kItem, 0, -3), 0);
  MenuHandle empty = Menu(201, "");
  EXPECT_EQ(ClickPopUpMenu(dial, empty, kItem, 0, 1), 0);
  EXPECT_EQ(ReadScreenImage().pixels, before.pixels);
  // The unused click may still wait in the driver or already be in the event queue, so both are
  // counted; EventAvail looks without removing.
  EXPECT_GT(input_.Pending() + (EventAvail(mDownMask, nullptr) ? 1 : 0), 0u) << "the click was not taken";
  FlushEvents(everyEvent, 0);
}

TEST_F(PopUpMenus, AnItemIsFoundByItsWholeTextWithCaseIgnored) {
  struct Case {
    const char* text;
    SInt16 item;
  };
  // "Blue" is only the start of an item and "Reds" runs past one, so a match by prefix in either
  // direction would fail here.
  for (const Case& c : {Case{"Red", 1}, Case{"GREEN", 2}, Case{"blue-green-GREY", 3}, Case{"Blue", 0},
                        Case{"Reds", 0}, Case{"", 0}}) {
    Str255 text;
    CopyCStringToPascal(c.text, text);
    EXPECT_EQ(FindInMenu(menu, text), c.item) << c.text;
    EXPECT_EQ(FindInMenu(nullptr, text), 0) << "no menu";
  }
  EXPECT_EQ(FindInMenu(menu, nullptr), 0) << "no text";
}

}  // namespace
