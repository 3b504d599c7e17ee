// The port and point windows and the add dialogs, opened from the area or
// the controls window and driven through the input driver: number fields
// with their percent flag, mode pop-ups, Cancel, names, and the sets of
// new points. Results are read from the saved script.
#include <cstring>

#include "PositionsTestSupport.h"
#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortWindows.h"
#include "platform/menus/MenuBar.h"
#include "platform/menus/MenuInternal.h"
#include "platform/text/PascalStrings.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/DialogFocus.h"

namespace {

using edit_test::Strings;

// These are Mac virtual key codes, which name a physical key and not a character. A percent sign
// is therefore k5 with the shift key.
enum : UInt8 {
  kReturnKey = 36, kPeriodKey = 47, kTabKey = 48, k0 = 29, k1 = 18, k2 = 19, k5 = 23, kA = 0, kB = 11, k3 = 20, kMinusKey = 27,
};

// P is centred on (700, 200), 200 by 100 (its window opens from a double
// click off its alignment point); the screen is 1024 by 768.
const Strings kOnePort = {"PortNames:: P \"Entire Screen\"", "P:: 700 200 200 100 1", "\tPoints: A", "A:: 20 30",
                          "Stim:: x", "\tPort:"};

class PortWindowsTest : public PositionsTest {
 protected:
  // Opens P's window by a double click, then runs `inside` in it.
  void InPortWindow(std::function<void(DialogPtr)> inside, UInt8 editorKey = kReturnKey) {
    // Run does not return until the editor closes, so what happens inside is scheduled beforehand.
    // `inside` is copied into the callbacks because this function has returned by the time they
    // run. The tests' own locals may be captured by reference, since Run ends before they go out
    // of scope.
    later->At(Soon(2), [=, this] {
      // P covers 600 to 800 by 150 to 250, so (650, 170) is inside it and well away from the
      // alignment point at (700, 200). Two clicks six ticks apart make the double click.
      ClickAt(OnArea(650, 170), 0, 2);
      ClickAt(OnArea(650, 170), 0, 8);
      later->At(Soon(20), [=, this] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        ASSERT_NE(d, nullptr);
        inside(d);
        // This key goes to the editor once the port window is gone: Return accepts, so Run gives
        // 1, and a period cancels, so Run gives 0. `inside` must therefore close its window in
        // less than 40 ticks.
        Key(editorKey, 0, 40);
      });
    });
  }
  // Replaces a field's text by typing `keys` into it.
  void TypeInto(DialogPtr d, short item, std::initializer_list<std::pair<UInt8, EventModifiers>> keys, UInt32 at = 2) {
    SetActiveInDialog(d, item);
    // With the whole text selected, the first key replaces it. An empty key list just selects the
    // field, which the test of point sets uses before sending its own keys.
    SelectDialogItemText(d, item, 0, 32767);
    for (auto [code, mods] : keys) {
      Key(code, mods, at);
      at += 2;
    }
  }
  // Pops up item `item`'s menu showing `current` and lets go on `choose`.
  void Choose(DialogPtr d, short item, MenuHandle menu, short current, short choose, UInt32 after = 2) {
    const Point down = ItemOf(d, item, 5, 5);
    const Point corner = ItemOf(d, item, 1, 1);
    // The menu opens with its current item over the control, so the target lies as far from the
    // control's corner as the two items are apart in the menu. The extra 8 pixels land inside the
    // row instead of on its edge. Items count from 1, which is why callers pass a mode plus 1.
    const Point on{static_cast<short>(corner.v - menus_internal::ItemTop(menu, current, 0) +
                                      menus_internal::ItemTop(menu, choose, 0) + 8),
                   static_cast<short>(corner.h + 20)};
    input->MouseDown(down, 0, Soon(after));
    input->MoveMouse(on, Soon(after + 2));
    input->MouseUp(on, Soon(after + 4));
  }
  std::string Text(DialogPtr d, short item) {
    Str255 t;
    GetDItemText(d, item, t);
    // The first byte of a Pascal string is its length and the text starts at the second.
    return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
  }
};

TEST_F(PortWindowsTest, APercentTypedIntoTheWidthIsShownAgainAndSizesByTheScreen) {
  OpenLines(kOnePort);
  short realWidth = 0;
  std::string shown;
  InPortWindow([&](DialogPtr d) {
    // The Tab leaves the field, which is when the typed "50%" takes effect. The keys arrive at
    // ticks 2 to 8, so the check at 12 sees the result: half of 1024 is 512.
    TypeInto(d, 4, {{k5, 0}, {k0, 0}, {k5, shiftKey}, {kTabKey, 0}});
    later->At(Soon(12), [&, d] {
      realWidth = FindGBBox("P")->realWidth;
      shown = Text(d, 4);
      SavePNG("positions-port-window.png");
      ClickAt(ItemOf(d, 1, 10, 10), 0, 2);
    });
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  EXPECT_EQ(realWidth, 512);
  EXPECT_EQ(shown, "50%");
  EXPECT_EQ(Values("P").at(1), "50%");
}

TEST_F(PortWindowsTest, AModeChangeConvertsThePositionBothWays) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 512 200 200 100 1", "Stim:: x", "\tPort:"});
  std::string percent, back;
  later->At(Soon(2), [&] {
    ClickAt(OnArea(450, 170), 0, 2);
    ClickAt(OnArea(450, 170), 0, 8);
    later->At(Soon(20), [&] {
      DialogPtr d = GetDialogFromWindow(FrontWindow());
      ASSERT_NE(d, nullptr);
      // Pixel 512 of 1024 is 50 percent, and 50 percent is 512 again, so nothing is lost in
      // rounding. The second choice waits for the first menu to finish, because it starts from the
      // item then showing.
      Choose(d, 10, horizModeMenu, pa_none + 1, percentage + 1);
      later->At(Soon(12), [&, d] {
        percent = Text(d, 6);
        Choose(d, 10, horizModeMenu, percentage + 1, pa_none + 1);
        later->At(Soon(12), [&, d] {
          back = Text(d, 6);
          // The click cancels the port window and the later period cancels the editor, hence the 0
          // from Run.
          ClickAt(ItemOf(d, 2, 10, 10), 0, 2);
          Key(kPeriodKey, 0, 20);
        });
      });
    });
  });
  EXPECT_EQ(Run("Stim>>Port"), 0);
  EXPECT_EQ(percent, "50%");
  EXPECT_EQ(back, "512");
}

TEST_F(PortWindowsTest, CancelRestoresTheValuesButKeepsTheWindowsPlace) {
  OpenLines(kOnePort);
  InPortWindow([&](DialogPtr d) {
    TypeInto(d, 4, {{k1, 0}, {k2, 0}, {kTabKey, 0}});
    later->At(Soon(12), [&, d] {
      // The window is moved before Cancel so that both outcomes can be told apart: the typed width
      // of 12 is dropped, while the new place is stored in BuilderData. The editor itself is
      // accepted, so the script is written and can show this.
      MoveWindow(d, 400, 300, false);
      ClickAt(ItemOf(d, 2, 10, 10), 0, 2);
    });
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  EXPECT_EQ(Values("P").at(1), "200");
  const std::string saved = Saved();
  EXPECT_NE(saved.find("PosWindowPos"), std::string::npos) << saved;
  EXPECT_EQ(Values("BuilderData>>P>>PosWindowPos").size(), 2u);
}

TEST_F(PortWindowsTest, ANameInUseIsRefusedAndTheWindowStays) {
  OpenLines(kOnePort);
  bool stayed = false;
  InPortWindow([&](DialogPtr d) {
    TypeInto(d, 16, {{kA, 0}});  // "a" names point A's entry
    // OK must be refused, because names match in any case and "a" is therefore taken by point A.
    // The second step finds the same window still in front and leaves through Cancel; otherwise
    // the editor's Return would reach the wrong window.
    later->At(Soon(8), [&, d] { ClickAt(ItemOf(d, 1, 10, 10), 0, 2); });
    later->At(Soon(20), [&, d] {
      stayed = GetDialogFromWindow(FrontWindow()) == d;
      ClickAt(ItemOf(d, 2, 10, 10), 0, 2);
    });
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  EXPECT_TRUE(stayed);
  ASSERT_FALSE(seen().empty());
  EXPECT_EQ(seen().back().header, "Error in Port/Point definition");
  EXPECT_EQ(seen().back().text, "That is a bad name. (It is probably already being used)");
}

TEST_F(PortWindowsTest, ANewPortIsNumberedAndCancelLeavesNoEntry) {
  struct Case {
    short button;
    bool made;
  } cases[] = {{1, true}, {2, false}};
  // Both cases accept the editor, so the dialog's button alone decides whether the entry exists.
  // The proposed name must be "NewPort 1" each time, as each case opens a new script.
  for (const Case& c : cases) {
    OpenLines(kOnePort);
    std::string name;
    later->At(Soon(2), [&] {
      ClickAt(ItemAt(kPosAddPort), 0, 2);
      later->At(Soon(20), [&] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        ASSERT_NE(d, nullptr);
        name = Text(d, 10);
        if (c.made) SavePNG("positions-new.png");
        ClickAt(ItemOf(d, c.button, 10, 10), 0, 2);
        Key(kReturnKey, 0, 20);
      });
    });
    EXPECT_EQ(Run("Stim>>Port"), 1);
    EXPECT_EQ(name, "NewPort 1");
    EXPECT_EQ(Ref("NewPort 1") != nullptr, c.made);
  }
}

TEST_F(PortWindowsTest, SetsOfNewPointsOnTheScreenPort) {
  struct Case {
    short set;
    std::vector<std::pair<UInt8, EventModifiers>> count;
    // A cross makes five points. A circle with a count of -3 makes one, its centre, so a negative
    // count acts like 0.
    size_t points;
  } cases[] = {{new_cross, {}, 5}, {new_circle, {{kMinusKey, 0}, {k3, 0}}, 1}};
  for (const Case& c : cases) {
    OpenLines(kOnePort);
    later->At(Soon(2), [&] {
      // The selected row is the screen port, which decides where the new points go. The button is
      // clicked 12 ticks later, once the selection has been handled.
      ClickAt(RowAt(kPosPortList, 1), 0, 2);
      ClickAt(ItemAt(kPosAddPoints), 0, 14);
      later->At(Soon(30), [&] {
        DialogPtr d = GetDialogFromWindow(FrontWindow());
        ASSERT_NE(d, nullptr);
        Choose(d, 4, newPointsMenu, new_one_point, c.set);
        later->At(Soon(12), [&, d] {
          // The count in item 9 matters to circles alone and is hidden for the cross.
          EXPECT_EQ(IsShownDItem(d, 9), c.set == new_circle);
          std::vector<std::pair<UInt8, EventModifiers>> keys = {{k2, 0}, {k0, 0}};
          TypeInto(d, 6, {});
          UInt32 at = 2;
          for (auto [code, mods] : keys) Key(code, mods, at), at += 2;
          // Each step is scheduled from inside the one before, as the fields must have settled
          // before the next one is used. The inset is typed for both sets, the count just for the
          // circle.
          later->At(Soon(8), [&, d] {
            if (!c.count.empty()) {
              TypeInto(d, 9, {});
              UInt32 t = 2;
              for (auto [code, mods] : c.count) Key(code, mods, t), t += 2;
            }
            later->At(Soon(10), [&, d] {
              ClickAt(ItemOf(d, 1, 10, 10), 0, 2);
              Key(kReturnKey, 0, 20);
            });
          });
        });
      });
    });
    EXPECT_EQ(Run("Stim>>Port"), 1);
    EXPECT_EQ(Values("Entire Screen>>Points").size(), c.points) << c.set;
  }
}

TEST_F(PortWindowsTest, NumberFieldsReadWithinSixteenBits) {
  DialogPtr d = OpenNamedDialog(kPortWindowName, 0);
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* text;
    short dest, flag;
    short result, wantDest, wantFlag, wantMenu;
  } cases[] = {
      {"99999", 5, 0, 1, 32767, 0, 1},     // clamps, never wraps
      {"-99999", 5, 0, 1, -32768, 0, 1},
      {"abc", 5, 0, 0, 5, 0, -1},          // no number: unchanged
      {"", 5, percentage, 0, 5, percentage, -1},
      {"20%", 20, 0, 1, 20, percentage, 5},  // the percent state alone changed
      {"20", 20, percentage, 1, 20, 0, 1},
      {"7", 7, pa_center, 0, 7, pa_center, -1},
  };
  for (const Case& c : cases) {
    Str255 t;
    StringToPString(c.text, t);
    SetDItemText(d, 6, t);
    // The -1 shows whether the function touched the menu: it stays when nothing changed and
    // otherwise becomes the item for the new mode. A number equal to the old one still counts as a
    // change if the percent sign came or went, but a plain "7" over a centred 7 leaves the mode
    // alone.
    short dest = c.dest, flag = c.flag, menu = -1;
    EXPECT_EQ(GetGBNumber(d, 6, &dest, &flag, &menu), c.result) << c.text;
    EXPECT_EQ(dest, c.wantDest) << c.text;
    EXPECT_EQ(flag, c.wantFlag) << c.text;
    EXPECT_EQ(menu, c.wantMenu) << c.text;
  }
  // Writing goes the other way: the mode decides whether a percent sign follows the number.
  SetGBNumberText(d, 6, 50, percentage);
  EXPECT_EQ(Text(d, 6), "50%");
  SetGBNumberText(d, 6, -3, pa_none);
  EXPECT_EQ(Text(d, 6), "-3");
  CloseNamedDialog(d, kPortWindowName);
}

TEST_F(PortWindowsTest, ALockedPortShowsItsNameAsText) {
  Strings lines = kOnePort;
  // Position 2 is right behind P's own line, so the attribute belongs to P.
  lines.insert(lines.begin() + 2, "\tLocked: TRUE");
  OpenLines(lines);
  bool staticShown = false, editShown = true;
  std::string name;
  InPortWindow([&](DialogPtr d) {
    // Items 16 and 17 are the editable and the plain form of the name, and a lock swaps which one
    // is shown. Accepting must still keep the entry P, although its name could not be typed.
    staticShown = IsShownDItem(d, 17);
    editShown = IsShownDItem(d, 16);
    name = Text(d, 17);
    ClickFrontItem(1);
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  EXPECT_TRUE(staticShown);
  EXPECT_FALSE(editShown);
  EXPECT_EQ(name, "P");
  EXPECT_NE(Ref("P"), nullptr);
}

TEST_F(PortWindowsTest, RightTakesAFollowingAlignmentPointToTheRightEdge) {
  OpenLines(kOnePort);
  short hotH = 0, right = 0;
  InPortWindow([&](DialogPtr d) {
    // The alignment point still follows the port, so choosing right for the port must also move
    // the point to the port's right edge. The positions are read while the window is open, because
    // both it and the editor are then cancelled.
    Choose(d, 10, horizModeMenu, pa_none + 1, pa_right + 1);
    later->At(Soon(12), [&] {
      GBBox* p = FindGBBox("P");
      hotH = p->realHot.h;
      right = GBBoxRect(p).right;
      SavePNG("positions-port-right.png");
      ClickFrontItem(2);
    });
  }, kPeriodKey);
  EXPECT_EQ(Run("Stim>>Port"), 0);
  EXPECT_EQ(hotH, right);
}

TEST_F(PortWindowsTest, APointsWindowNamesItsPortAndHidesWhatItLacks) {
  OpenLines(kOnePort);
  std::string owner;
  bool align = true, follows = true;
  later->At(Soon(2), [&] {
    // The point's place on the screen is known only after the editor has read and laid out the
    // ports, so it is looked up in the callback and not before Run.
    GBPoint* a = FindIthPoint(FindGBBox("P"), 0);
    ASSERT_NE(a, nullptr);
    const Point at = OnArea(a->realWhere.h, a->realWhere.v);
    ClickAt(at, 0, 2);
    ClickAt(at, 0, 8);
    later->At(Soon(24), [&] {
      DialogPtr d = GetDialogFromWindow(FrontWindow());
      ASSERT_NE(d, nullptr);
      owner = Text(d, 20);
      // Item 12 applies to an ordinary point and is shown. Item 16 has no meaning for one and must
      // be hidden.
      align = IsShownDItem(d, 12);
      follows = IsShownDItem(d, 16);
      SavePNG("positions-point-window.png");
      ClickFrontItem(2);
      Key(kPeriodKey, 0, 20);
    });
  });
  EXPECT_EQ(Run("Stim>>Port"), 0);
  EXPECT_EQ(owner, "P");
  EXPECT_TRUE(align);
  EXPECT_FALSE(follows) << "only alignment points follow their port";
}

}  // namespace
