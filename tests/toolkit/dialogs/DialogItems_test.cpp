// Dialog item operations: control values, unchanged texts, enabling and
// the inactive look, moving and resizing with the control and the focused
// field following, the key-press flash, whether an event is a window's,
// and the dimmed double of a disabled field.
#include "toolkit/dialogs/DialogItems.h"

#include "DialogsTestSupport.h"

namespace {

// These numbers are the order of the Add calls in SetUp, counted from 1. Adding or moving an item
// there means changing them here. kBar is a check box whose type carries the disable flag, and
// kGray is a bare box where the dimmed text is drawn.
enum : short { kOK = 1, kCheck = 2, kField = 3, kUser = 4, kStatic = 5, kBar = 6, kGray = 7 };

class DialogItems : public ToolkitDialogTest {
 protected:
  void SetUp() override {
    ToolkitDialogTest::SetUp();
    ItemList items;
    items.Add(ctrlItem + btnCtrl, Rect{200, 300, 220, 380}, "OK")
        .Add(ctrlItem + chkCtrl, Rect{60, 20, 78, 200}, "Remember")
        .Add(editText, Rect{100, 20, 116, 200}, "hello")
        .Add(userItem, Rect{10, 10, 42, 42})
        .Add(statText, Rect{10, 60, 26, 300}, "Label")
        .Add(ctrlItem + chkCtrl + itemDisable, Rect{130, 20, 148, 200}, "Later")
        .Add(userItem, Rect{160, 20, 176, 200});
    d = Dialog(items);
    ASSERT_NE(d, nullptr);
  }

  // Meant for control items only: the handle of a text or user item is something else, and the
  // cast does not check.
  ControlHandle Control(short item) { return reinterpret_cast<ControlHandle>(GetDItemCtl(d, item)); }

  DialogPtr d = nullptr;
};

TEST_F(DialogItems, ControlValuesAbove1AreStoredAs1) {
  // Anything above 0 is stored as 1, and zero or less as 0, so 5 gives 1 and -3 gives 0.
  const struct {
    short given, stored;
  } cases[] = {{5, 1}, {1, 1}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    SetDItemValue(d, kCheck, c.given);
    EXPECT_EQ(GetControlValue(Control(kCheck)), c.stored);
  }
  SetDItemValue(d, kStatic, 1);  // no control: nothing to set
  EXPECT_EQ(GetDItemType(d, kStatic), statText);
}

// The platform sets an item's type, handle and box in one call, so changing one of them means
// handing the other two back unchanged. Each write here is followed by a look at a part it should
// have left alone.
TEST_F(DialogItems, AccessorsWriteOnlyWhatTheyChange) {
  Rect box{};
  GetDItemRect(d, kUser, &box);
  const Rect moved{12, 12, 40, 40};
  SetDItemRect(d, kUser, &moved);
  EXPECT_EQ(GetDItemType(d, kUser), userItem);
  GetDItemRect(d, kUser, &box);
  EXPECT_TRUE(EqualRect(&box, &moved));
  SetDItemProc(d, kUser, OutlineDefaultItemProc);
  EXPECT_EQ(UserItemProc(GetDItemCtl(d, kUser)), OutlineDefaultItemProc);
  GetDItemRect(d, kUser, &box);
  EXPECT_TRUE(EqualRect(&box, &moved));

  Str255 text;
  SetDItemText(d, kStatic, PStr("New label"));
  GetDItemText(d, kStatic, text);
  EXPECT_EQ(FromP(text), "New label");
  GetDItemText(d, kUser, text);  // no text: empty, not the procedure's bytes
  EXPECT_EQ(text[0], 0);
}

TEST_F(DialogItems, TheSameTextIsNotDrawnAgain) {
  DrawDialog(d);
  Rect r{};
  GetDItemRect(d, kStatic, &r);
  // Paint over the label: an unchanged text leaves the paint, a new one
  // redraws the label.
  PaintRect(&r);
  SetDItemNewText(d, kStatic, PStr("Label"));
  const ScreenImage same = Snapshot();
  // The sampled point is near the right end of a 240 wide box, beyond the short label. It stays
  // black if nothing was drawn and turns white when the box is erased for a new text.
  EXPECT_EQ(At(same, static_cast<short>(r.right - 2), static_cast<short>(r.top + 2)), 0u);
  SetDItemNewText(d, kStatic, PStr("Other"));
  const ScreenImage other = Snapshot();
  EXPECT_EQ(At(other, static_cast<short>(r.right - 2), static_cast<short>(r.top + 2)), 0xFFFFFFu);
  Str255 text;
  GetDItemText(d, kStatic, text);
  EXPECT_EQ(FromP(text), "Other");
}

// The control's highlight holds the state, not the type's disable flag. In numbers, ctrlItem 4
// plus chkCtrl 1 is 5, and enabling adds 8 to make 13. Disabling keeps the three lowest bits, so
// kBar goes from 128 + 5 back to 5.
TEST_F(DialogItems, EnablingKeepsTheDisabledStateInTheControl) {
  EnableDItem(d, kCheck, 0);
  EXPECT_EQ(GetControlHilite(Control(kCheck)), kInactiveHilite);
  EXPECT_EQ(GetDItemType(d, kCheck), ctrlItem + chkCtrl) << "three lowest bits only";
  EXPECT_EQ(IsEnabledDItem(d, kCheck), 0);
  EnableDItem(d, kCheck, 1);
  EXPECT_EQ(GetControlHilite(Control(kCheck)), 0);
  EXPECT_EQ(GetDItemType(d, kCheck), ctrlItem + chkCtrl + statText) << "gains the bit of value 8";
  EXPECT_EQ(IsEnabledDItem(d, kCheck), 1);

  // A disable flag in the type goes: the control says it all.
  EnableDItem(d, kBar, 0);
  EXPECT_EQ(GetDItemType(d, kBar), ctrlItem + chkCtrl);

  // Beyond the list, or without a control, nothing changes.
  EnableDItem(d, 99, 0);
  EnableDItem(d, kStatic, 0);
  EXPECT_EQ(GetDItemType(d, kStatic), statText);
  EXPECT_EQ(CountDITL(d), 7);
}

TEST_F(DialogItems, IsEnabledReadsTheControlOrTheFlag) {
  // kOK has no disable flag in its type, so only the control's highlight can make it answer 0. The
  // field and the label have no control, and for them the flag decides.
  HiliteControl(Control(kOK), 255);
  const struct {
    short item, enabled;
  } cases[] = {{kOK, 0}, {kCheck, 1}, {kField, 1}, {kStatic, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(IsEnabledDItem(d, c.item), c.enabled);
  }
  HiliteControl(Control(kOK), 0);
  EXPECT_EQ(IsEnabledDItem(d, kOK), 1);
  Rect r{};
  GetDItemRect(d, kField, &r);
  // Only the type changes; the field's own handle and box are handed back, since this call
  // replaces all three.
  SetDialogItem(d, kField, editText + itemDisable, GetDItemCtl(d, kField), &r);
  EXPECT_EQ(IsEnabledDItem(d, kField), 0);
}

TEST_F(DialogItems, OffsetMovesOrResizesByExtend) {
  const Rect start{60, 20, 78, 200};
  // The sign of extend picks the corner that moves: positive the bottom-right, negative the
  // top-left, while 0 moves the whole box. With -10, 5 and extend 1, the right edge goes from 200
  // to 190 and the bottom from 78 to 83, and the top-left corner stays at 60, 20.
  const struct {
    short dh, dv, extend;
    Rect after;
  } cases[] = {
      {10, 0, 1, {60, 20, 78, 210}},    // wider to the right
      {-10, 0, -1, {60, 10, 78, 200}},  // wider to the left
      {10, 0, 0, {60, 30, 78, 210}},    // moved
      {0, -5, -1, {55, 20, 78, 200}},   // taller upwards
      {-10, 5, 1, {60, 20, 83, 190}},   // positive extend: the bottom-right corner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dh << "," << c.dv << "," << c.extend);
    SetDItemRect(d, kCheck, &start);
    // A control keeps its own bounds apart from the item's box, so both are put back before each
    // case; otherwise one case would start where the last one ended.
    SetControlBounds(Control(kCheck), &start);
    OffsetDItem(d, kCheck, c.dh, c.dv, c.extend);
    Rect box{}, control{};
    GetDItemRect(d, kCheck, &box);
    GetControlBounds(Control(kCheck), &control);
    EXPECT_EQ(box, c.after);
    EXPECT_EQ(control, c.after) << "the control follows";
  }
}

TEST_F(DialogItems, TheFocusedFieldsTextFollowsItsItem) {
  // The field needs the focus first, because the dialog's single text edit record belongs to
  // whichever field has it.
  SelectDialogItemText(d, kField, 0, 0);
  TEHandle te = GetDialogTextEditHandle(d);
  ASSERT_NE(te, nullptr);
  const Rect dest = (**te).destRect;
  OffsetDItem(d, kField, -10, 0, -1);
  Rect box{};
  GetDItemRect(d, kField, &box);
  EXPECT_EQ(box, (Rect{100, 10, 116, 200}));
  EXPECT_EQ((**te).viewRect, box);
  // The text wraps to the wider field, not to one pulled in on the right.
  EXPECT_EQ((**te).destRect, (Rect{dest.top, static_cast<short>(dest.left - 10), dest.bottom, dest.right}));
  // The second offset adds to the first. The left edge went 10 to the left and now comes back 5,
  // so it ends at -5 from the start. The right edge had not moved and ends at +5, and both top and
  // bottom are 4 lower.
  OffsetDItem(d, kField, 5, 4, 0);
  EXPECT_EQ((**te).destRect, (Rect{static_cast<short>(dest.top + 4), static_cast<short>(dest.left - 5),
                                   static_cast<short>(dest.bottom + 4), static_cast<short>(dest.right + 5)}));
  EXPECT_EQ((**te).viewRect, (Rect{104, 15, 120, 205}));
}

TEST_F(DialogItems, AMovedFieldLeavesNoFrameBehind) {
  DrawDialog(d);
  Rect box{};
  GetDItemRect(d, kField, &box);
  // The frame lies outside the item's box, so moving the box alone would miss it. The point is 3
  // to the left of the box, at 17, halfway down at 108.
  const short oldFrameH = static_cast<short>(box.left - 3), midV = static_cast<short>((box.top + box.bottom) / 2);
  ASSERT_EQ(At(Snapshot(), oldFrameH, midV), 0u) << "the field's frame";
  // The update region is emptied of what drawing the dialog left there, so whatever it holds
  // afterwards comes from the move.
  ValidRect(&d->portRect);
  OffsetDItem(d, kField, 40, 0, 0);
  EXPECT_EQ(At(Snapshot(), oldFrameH, midV), 0xFFFFFFu) << "erased where the frame was";
  // Both frames wait for the next update; the focused text inside was
  // drawn at once.
  Rect newArea{box.top, static_cast<short>(box.left + 40 - 3), box.bottom, static_cast<short>(box.left + 40)};
  Rect oldArea{box.top, oldFrameH, box.bottom, static_cast<short>(box.left + 1)};
  // LocalToGlobal works in the current port, so the dialog has to be set before the rectangles are
  // converted.
  SetPort(d);
  for (Rect* r : {&newArea, &oldArea}) {
    Rect g = *r;
    // The update region is in global coordinates. A Rect is laid out as two points, top-left and
    // bottom-right, and each is converted in place.
    LocalToGlobal(reinterpret_cast<Point*>(&g.top));
    LocalToGlobal(reinterpret_cast<Point*>(&g.bottom));
    EXPECT_TRUE(RectInRgn(&g, reinterpret_cast<WindowPeek>(d)->updateRgn)) << *r;
  }
}

TEST_F(DialogItems, FakeClickHoldsOnlyAnActiveButton) {
  UInt32 before = TickCount();
  FakeClick(d, kOK);
  // The flash waits for its full time before returning and leaves the button unhighlighted.
  EXPECT_EQ(TickCount() - before, kButtonFlashTicks);
  EXPECT_EQ(GetControlHilite(Control(kOK)), 0);

  HiliteControl(Control(kOK), kInactiveHilite);
  before = TickCount();
  FakeClick(d, kOK);
  // An inactive button costs no time at all, and its highlight must not be reset to 0, which would
  // enable it.
  EXPECT_EQ(TickCount(), before);
  EXPECT_EQ(GetControlHilite(Control(kOK)), kInactiveHilite);
}

TEST_F(DialogItems, EventsOutsideTheWindow) {
  Rect other{400, 600, 500, 800};
  WindowPtr back = NewCWindow(nullptr, &other, PStr("B"), true, noGrowDocProc, kFirstWindowOfClass, false, 0);
  ASSERT_NE(back, nullptr);
  // The second window was made in front, so the dialog is brought forward again before the clicks
  // are judged.
  SelectWindow(d);
  auto event = [](EventKind what, Point where = {}, uintptr_t message = 0) {
    EventRecord e;
    e.what = what;
    e.where = where;
    e.message = message;
    return e;
  };
  // Clicks count by where they land, updates and activations by the window in their message, and
  // key presses always belong to the window. Other kinds are outside, even a mouse-up over the
  // content.
  const struct {
    const char* what;
    EventRecord event;
    short outside;
  } cases[] = {
      {"click in the content", event(mouseDown, Global(Local(50, 50))), 0},
      {"click in the title bar", event(mouseDown, Point{kOriginV - 8, kOriginH + 50}), 1},
      {"click in another window", event(mouseDown, Point{450, 700}), 1},
      {"key", event(keyDown, {}, 'a'), 0},
      {"repeated key", event(autoKey, {}, 'a'), 0},
      {"update of the window", event(updateEvt, {}, WindowEventMessage(d)), 0},
      {"update of another", event(updateEvt, {}, WindowEventMessage(back)), 1},
      {"activation of the window", event(activateEvt, {}, WindowEventMessage(d)), 0},
      {"null", event(nullEvent), 1},
      {"mouse-up", event(mouseUp, Global(Local(50, 50))), 1},
      {"key-up", event(keyUp, {}, 'a'), 1},
  };
  WindowPtr hit = nullptr;
  // Checks that the point in the second case really hits the dialog's title bar; a point that
  // missed the window would also answer 1 and prove nothing. The index depends on the order of the
  // cases.
  ASSERT_EQ(FindWindow(cases[1].event.where, &hit), inDrag);
  ASSERT_EQ(hit, d) << "the title bar is the dialog's own";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EventOutsideWindow(d, &c.event), c.outside);
  }
  DisposeWindow(back);
}

TEST_F(DialogItems, GrayTextBoxFramesAndDimsTheFieldsText) {
  SetDItemText(d, kField, PStr("WWWWWWWW"));
  Rect box{};
  GetDItemRect(d, kGray, &box);
  Rect inside = box;
  // Text is counted 3 inside the box, so the frame along the edge adds nothing to the count. The
  // area is 174 wide and 10 high, 1740 points.
  InsetRect(&inside, 3, 3);
  auto count = [&](const ScreenImage& img, uint32_t colour) {
    int n = 0;
    for (short v = inside.top; v < inside.bottom; ++v)
      for (short h = inside.left; h < inside.right; ++h) n += At(img, h, v) == colour;
    return n;
  };
  // The text as a plain field would draw it.
  EraseRect(&box);
  TETextBox("WWWWWWWW", 8, &inside, teFlushDefault);
  const int plain = count(Snapshot(), 0);
  // Some ink is needed here, or the later test for less ink than a plain field could not hold.
  ASSERT_GT(plain, 0);

  // With a true grey the text and frame are grey; without one the grey
  // pattern clears part of the black ink. The port is given back as found.
  const VelmarEnvType saved = VelmarEnv;
  for (bool trueGrey : {true, false}) {
    SCOPED_TRACE(trueGrey);
    // The system version decides which way of dimming is used: 0x0700 gives the true grey, 0x0600
    // the pattern.
    VelmarEnv.theWorld.systemVersion = trueGrey ? 0x0700 : 0x0600;
    // Wipes the plain text or the drawing of the pass before, whose ink would otherwise be counted
    // again.
    EraseRect(&box);
    DrawGrayTextBox(d, kGray, kField);
    const ScreenImage img = Snapshot();
    bool greyFrame = false;
    // One grey point in the top row is enough; the row need not be solid.
    for (short h = box.left; h < box.right; ++h) greyFrame = greyFrame || At(img, h, box.top) == 0x808080u;
    EXPECT_TRUE(greyFrame) << "the field's frame";
    if (trueGrey) {
      EXPECT_EQ(count(img, 0), 0) << "no black ink";
      EXPECT_GT(inside.right - inside.left, 0);
      // Fewer white points than the whole area means that something was drawn, since having no
      // black would also be true of an empty box.
      EXPECT_LT(count(img, 0xFFFFFFu), (inside.right - inside.left) * (inside.bottom - inside.top));
    } else {
      // The pattern removes only part of the ink, so some black must be left, but less than in the
      // plain text.
      EXPECT_GT(count(img, 0), 0);
      EXPECT_LT(count(img, 0), plain);
    }
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore, (RGBColor{0, 0, 0}));
    EXPECT_EQ(qd.thePort->pnMode, patCopy);
    EXPECT_EQ(qd.thePort->pnPat, qd.black);
  }
  VelmarEnv = saved;
}

}  // namespace
