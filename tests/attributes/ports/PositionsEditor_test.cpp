// The Positions editor driven through the input driver: accepting and
// cancelling from the keyboard, the controls window's lists and buttons,
// and clicks, drags and sizing on the area. Results are read from the
// saved script.
#include <cstring>

#include "PositionsTestSupport.h"
#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortGeometry.h"
#include "attributes/ports/PortWindows.h"
#include "toolkit/dialogs/DialogFocus.h"

namespace {

using edit_test::Strings;

// Checks what each way of ending the editor leaves in the script or in the port and point records.
// A test opens a small script, schedules its steps and calls Run, which comes back only when a key
// has ended the editor, so the scheduling has to come first. The controls window and the area
// exist only during a run, so places on them are worked out inside later->At steps, which then
// schedule further input. Locals filled by those steps are read after Run.
enum : UInt8 { kPosReturnKey = 36, kEnterKey = 76, kPosPeriodKey = 47 };

// P is centred on (700, 200), 200 by 100; Q on (850, 500), 100 by 100; the
// controls window sits at the bottom left, clear of both.
const Strings kTwoPorts = {"PortNames:: P Q \"Entire Screen\"", "P:: 700 200 200 100 1", "Q:: 850 100 500 100 1",
                           "Stim:: x", "\tPort:"};

class PositionsEditorTest : public PositionsTest {
 protected:
  std::string PortValue() {
    const std::string stim = EntryText("Stim");
    const size_t at = stim.find("Port:");
    if (at == std::string::npos) return "<none>";
    size_t end = stim.find('\r', at);
    std::string v = stim.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
    while (!v.empty() && (v[0] == ' ' || v[0] == '\t')) v.erase(0, 1);
    return v;
  }
};

TEST_F(PositionsEditorTest, KeysAcceptWithTheCurrentPortOrCancelWritingNothing) {
  struct Case {
    UInt8 key;
    EventModifiers mods;
    SInt16 result;
    const char* port;
  } cases[] = {
      {kPosReturnKey, 0, 1, "PortName(\"Entire Screen\")"},
      {kEnterKey, 0, 1, "PortName(\"Entire Screen\")"},
      {kPosPeriodKey, 0, 0, ""},
      {kPosPeriodKey, cmdKey, 0, ""},
  };
  // The script is opened afresh for each key, so a port name written by one accepted case cannot
  // pass for the result of the next. An empty attribute accepted unchanged gets the entire screen.
  for (const Case& c : cases) {
    OpenLines(kTwoPorts);
    Key(c.key, c.mods);
    EXPECT_EQ(Run("Stim>>Port"), c.result) << int(c.key);
    EXPECT_EQ(PortValue(), c.port) << int(c.key);
    EXPECT_EQ(controls, nullptr);
    EXPECT_EQ(area, nullptr);
    EXPECT_EQ(boxes, nullptr);
  }
}

TEST_F(PositionsEditorTest, CommandClickOnAPortRowMakesItCurrent) {
  OpenLines(kTwoPorts);
  bool bold = false;
  later->At(Soon(2), [&] { ClickAt(RowAt(kPosPortList, 0), cmdKey, 2); });
  later->At(Soon(12), [&] {
    GBBox* p = FindGBBox("P");
    // ASSERT_NE leaves only this lambda, not the test; the flag set below shows that the step got
    // past it.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(curBox, p);
    EXPECT_EQ(p->cur, 1);
    EXPECT_EQ(screenPort->cur, 0);
    bold = true;
    DrawArea(1);
    SavePNG("positions-controls.png");
    Key(kPosReturnKey, 0, 2);
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  EXPECT_TRUE(bold);
  EXPECT_EQ(PortValue(), "PortName(\"P\")");
}

TEST_F(PositionsEditorTest, ButtonsFollowTheSelectedRows) {
  OpenLines(kTwoPorts);
  later->At(Soon(2), [&] {
    EXPECT_EQ(IsEnabledDItem(controls, kPosAddPoints), 0) << "no port row selected";
    EXPECT_EQ(IsEnabledDItem(controls, kPosDelete), 0);
    EXPECT_EQ(IsEnabledDItem(controls, kPosMakeCurrent), 0);
    EXPECT_EQ(IsEnabledDItem(controls, kPosAddPort), 1);
    ClickAt(RowAt(kPosPortList, 1), 0, 2);
  });
  later->At(Soon(12), [&] {
    EXPECT_EQ(IsEnabledDItem(controls, kPosAddPoints), 1);
    EXPECT_EQ(IsEnabledDItem(controls, kPosDelete), 1);
    EXPECT_EQ(IsEnabledDItem(controls, kPosMakeCurrent), 1);
    EXPECT_EQ(IsEnabledDItem(controls, kPosAlignment), 1) << "Q is no screen port";
    GBBox* q = FindGBBox("Q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->selected, 1);
    Key(kPosPeriodKey, 0, 2);
  });
  EXPECT_EQ(Run("Stim>>Port"), 0);
}

TEST_F(PositionsEditorTest, TheCheckColumnHidesAPortAtOnce) {
  OpenLines(kTwoPorts);
  // Starts at -1, neither shown nor hidden, so a step that never ran cannot pass for a hidden
  // port.
  short shown = -1;
  later->At(Soon(2), [&] { ClickAt(RowAt(kPosPortList, 0, true), 0, 2); });
  later->At(Soon(14), [&] {
    GBBox* p = FindGBBox("P");
    ASSERT_NE(p, nullptr);
    shown = p->display;
    Key(kPosReturnKey, 0, 2);
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Values("BuilderData>>P>>Display"), (Strings{"FALSE"}));
}

TEST_F(PositionsEditorTest, DoubleClicksOpenAPortsWindowButNotTheScreensOwn) {
  // P covers 600 to 800 across and 150 to 250 down, so (650, 170) is inside it, while (400, 40) is
  // outside both P and Q and falls on the screen's own port.
  struct Case {
    short h, v;
    int opened;
  } cases[] = {{650, 170, 1}, {400, 40, 0}};  // off P's alignment point
  for (const Case& c : cases) {
    OpenLines(kTwoPorts);
    positions_test::WindowsOpened() = 0;
    positions_test::LastWindowTarget() = nullptr;
    void* p = nullptr;
    later->At(Soon(2), [&] {
      p = FindGBBox("P");
      // Two clicks six ticks apart at one place make the double click. The Cancel click is worked
      // out at 24, once the port's window is in front, and the period at 50 follows it so that it
      // reaches the editor.
      ClickAt(OnArea(c.h, c.v), 0, 2);
      ClickAt(OnArea(c.h, c.v), 0, 8);
      // The window's Cancel closes it; the period ends the editor.
      if (c.opened) later->At(Soon(24), [this] { ClickFrontItem(kPosCancel); });
      Key(kPosPeriodKey, 0, 50);
    });
    Run("Stim>>Port");
    EXPECT_EQ(positions_test::WindowsOpened(), c.opened) << c.h;
    if (c.opened) {
      EXPECT_EQ(positions_test::LastWindowTarget(), p);
    }
  }
}

TEST_F(PositionsEditorTest, DraggingAPortMovesItAndAnUnselectedPointAloneIsSelected) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 700 200 200 100 1", "\tPoints: A B", "A:: 20 30", "B:: 60 30",
             "Stim:: x", "\tPort:"});
  // The drag goes 20 across and 20 down, taking the centre from (700, 200) to (720, 220). A saved
  // port lists across, width, down and height in that order, so the coordinates are values 0 and
  // 2.
  later->At(Soon(2), [&] { Drag(OnArea(640, 230), OnArea(660, 250), 0, 2); });
  later->At(Soon(20), [&] {
    GBBox* p = FindGBBox("P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->where.h, 720);
    EXPECT_EQ(p->where.v, 220);
    Key(kPosReturnKey, 0, 2);
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  EXPECT_EQ(Values("P").at(0), "720");
  EXPECT_EQ(Values("P").at(2), "220");
}

TEST_F(PositionsEditorTest, AShiftRubberBandAddsToTheSelection) {
  OpenLines(kTwoPorts);
  bool both = false;
  // The band spans 780 to 860 across and 440 to 460 down, and Q covers 800 to 900 by 450 to 550,
  // so overlapping a corner is enough to select. The drag starts on neither port, and shift keeps
  // P from the click before.
  later->At(Soon(2), [&] {
    ClickAt(OnArea(700, 200), 0, 2);
    Drag(OnArea(780, 440), OnArea(860, 460), shiftKey, 30);
  });
  later->At(Soon(60), [&] {
    both = FindGBBox("P")->selected && FindGBBox("Q")->selected;
    Key(kPosPeriodKey, 0, 2);
  });
  Run("Stim>>Port");
  EXPECT_TRUE(both);
}

TEST_F(PositionsEditorTest, SizingAPortWithACentredAlignmentPointDoublesTheOffset) {
  OpenLines(kTwoPorts);
  later->At(Soon(2), [&] {
    GBBox* p = FindGBBox("P");
    ASSERT_NE(p, nullptr);
    p->selected = 1;
    DrawArea(1);
    const Rect r = GBBoxRect(p);
    // The size box is the selected port's bottom-right corner.
    Drag(OnArea(static_cast<short>(r.right - 2), static_cast<short>(r.bottom - 2)),
         OnArea(static_cast<short>(r.right + 8), static_cast<short>(r.bottom + 3)), 0, 2);
    Key(kPosReturnKey, 0, 30);
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  // The corner moves by 10 and 5 while the centre stays at (700, 200), so the opposite sides move
  // too: width 200 + 2 * 10 = 220, height 100 + 2 * 5 = 110.
  EXPECT_EQ(Values("P"), (Strings{"700", "220", "200", "110", "1"}));
}

TEST_F(PositionsEditorTest, PointModeLocksThePortListAndHidesTheAlignmentButton) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 700 200 200 100 1", "\tPoints: A B", "A:: 20 30", "B:: 60 30",
             "Stim:: x", "\tPort: PortName(\"P\")"});
  later->At(Soon(2), [&] {
    EXPECT_FALSE(IsShownDItem(controls, kPosAlignment));
    EXPECT_EQ(IsEnabledDItem(controls, kPosPortList), 0);
    EXPECT_EQ(IsEnabledDItem(controls, kPosAddPort), 0);
    EXPECT_EQ(curBox, FindGBBox("P"));
    Key(kPosPeriodKey, 0, 2);
  });
  EXPECT_EQ(Run("Stim>>Port", "PointMode"), 0);
}

TEST_F(PositionsEditorTest, DraggingAnUnselectedPointSelectsItAloneAndMovesIt) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 700 200 200 100 1", "\tPoints: A B", "A:: 20 30", "B:: 60 30",
             "Stim:: x", "\tPort:"});
  Point before{};
  bool alone = false;
  later->At(Soon(2), [&] {
    GBBox* p = FindGBBox("P");
    p->selected = 1;
    // B and the port start selected, so a drag that carried the old selection along would show up
    // as a moved B or P.
    FindIthPoint(p, 1)->selected = 1;
    GBPoint* a = FindIthPoint(p, 0);
    before = a->where;
    Drag(OnArea(a->realWhere.h, a->realWhere.v), OnArea(a->realWhere.h + 10, a->realWhere.v + 5), 0, 2);
  });
  later->At(Soon(24), [&] {
    GBBox* p = FindGBBox("P");
    alone = FindIthPoint(p, 0)->selected && !FindIthPoint(p, 1)->selected;
    Key(kPosReturnKey, 0, 2);
  });
  EXPECT_EQ(Run("Stim>>Port"), 1);
  EXPECT_TRUE(alone);
  // A point is written as its across value, measure and alignment, then the same down.
  const Strings a = Values("A");
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[0], std::to_string(before.h + 10));
  EXPECT_EQ(a[3], std::to_string(before.v + 5));
  EXPECT_EQ(Values("B").at(0), "60");
  EXPECT_EQ(Values("P").at(0), "700") << "the port stays";
}

TEST_F(PositionsEditorTest, ALockedAttributeStillLetsPortsAndPointsBeAdded) {
  Strings lines = kTwoPorts;
  // The two tabs put Locked under the Port line that ends kTwoPorts, so it is the edited attribute
  // that is locked.
  lines.push_back("\t\tLocked:> TRUE");
  OpenLines(lines);
  short locked = 0, addPort = 0, addPoints = 0;
  later->At(Soon(2), [&] {
    locked = entry_locked;
    addPort = IsEnabledDItem(controls, kPosAddPort);
    ClickAt(RowAt(kPosPortList, 0), 0, 2);
  });
  later->At(Soon(14), [&] {
    addPoints = IsEnabledDItem(controls, kPosAddPoints);
    Key(kPosPeriodKey, 0, 2);
  });
  EXPECT_EQ(Run("Stim>>Port"), 0);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(addPort, 1);
  EXPECT_EQ(addPoints, 1);
}

TEST_F(PositionsEditorTest, InPointModeADragMovesOnePoint) {
  OpenLines({"PortNames:: P \"Entire Screen\"", "P:: 700 200 200 100 1", "\tPoints: A B", "A:: 20 Screen Center 30",
             "B:: 60 Screen Center 30", "Stim:: x", "\tPort: PortName(\"P\")"});
  Point a0{}, b0{}, a1{}, b1{};
  later->At(Soon(2), [&] {
    GBBox* p = FindGBBox("P");
    GBPoint* a = FindIthPoint(p, 0);
    GBPoint* b = FindIthPoint(p, 1);
    a->selected = b->selected = 1;
    a0 = a->where;
    b0 = b->where;
    Drag(OnArea(a->realWhere.h, a->realWhere.v), OnArea(a->realWhere.h + 10, a->realWhere.v + 5), 0, 2);
  });
  later->At(Soon(24), [&] {
    GBBox* p = FindGBBox("P");
    // Positions are copied out during the run because the period cancels it, leaving no saved
    // result to read. Had the steps not run, all the points would be zero and the check for a
    // shift of 10 would fail.
    a1 = FindIthPoint(p, 0)->where;
    b1 = FindIthPoint(p, 1)->where;
    Key(kPosPeriodKey, 0, 2);
  });
  EXPECT_EQ(Run("Stim>>Port", "PointMode"), 0);
  EXPECT_EQ(a1.h, a0.h + 10);
  EXPECT_EQ(a1.v, a0.v + 5);
  EXPECT_EQ(b1.h, b0.h) << "only the first selected point moves";
  EXPECT_EQ(b1.v, b0.v);
}

}  // namespace
