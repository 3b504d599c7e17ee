// The time bar: the filled width, the time estimate, cancelling, and the
// window it registers and closes.
#include "foundations/messages/TimeBar.h"

#include <string>

#include "foundations/messages/Cursors.h"
#include "foundations/messages/WindowRegistry.h"
#include "foundations/messages/messages/AppFixture.h"
#include "platform/screen/Screen.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/dialogs/DialogUtils.h"

namespace {

// Opens time bars inside the application fixture and measures them from outside, by reading item
// text and screen pixels as well as the record's own fields.
class TimeBar : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The options are shared by all tests. 0 selects the modal form; tests of the background form
    // set 1 themselves.
    options.backgroundTimebar = 0;
    tb = TimeBarRec{};
  }
  void TearDown() override {
    // A test that has already killed its bar leaves dial null. A bar left open is closed while the
    // application fixture still stands.
    if (tb.dial) KillTimeBar(&tb);
    options.backgroundTimebar = 0;
    AppFixture::TearDown();
  }

  Rect ItemGlobal(short item) {
    Rect r{};
    GetDItemRect(tb.dial, item, &r);
    Point tl{r.top, r.left}, br{r.bottom, r.right};
    {
      // The item's rectangle is in the dialog's coordinates, and LocalToGlobal converts from
      // whichever port is current. The block ends the switch as soon as both corners are
      // converted.
      PortSwitch port(tb.dial);
      LocalToGlobal(&tl);
      LocalToGlobal(&br);
    }
    return Rect{tl.v, tl.h, br.v, br.h};
  }
  // Pixels of the bar's middle row, inside its frame, that are not white.
  int FilledPixels() {
    const Rect bar = ItemGlobal(kTBItemBar);
    const ScreenImage img = ReadScreenImage();
    const int v = (bar.top + bar.bottom) / 2;
    int n = 0;
    // Leaves out one column of frame at each end. The mask compares only the low 24 bits, so the
    // top byte of a pixel has no influence.
    for (int h = bar.left + 1; h < bar.right - 1; ++h)
      if ((img.At(h, v) & 0xFFFFFF) != 0xFFFFFF) ++n;
    return n;
  }
  std::string Estimate() {
    Str255 t;
    GetDialogItemText(GetDItemCtl(tb.dial, kTBItemEstimate), t);
    return PStringToString(t);
  }
  // A second is 60 ticks.
  static void Seconds(int s) { clock_test::AdvanceTicks(static_cast<UInt32>(s) * 60); }

  TimeBarRec tb{};
};

TEST_F(TimeBar, BarFillsInProportionToTheValue) {
  OpenTimeBar(&tb, 200, "Loading stimuli", 0);
  ASSERT_NE(tb.dial, nullptr);
  // With 300 pixels for a maximum of 200, a value of 100 gives 300 * 100 / 200 = 150 and 150 gives
  // 225. A value of 260 is past the maximum and stays at 300.
  EXPECT_EQ(tb.scale, 300);
  struct Step {
    short value;
    int pixels;
  };
  // The bar only grows: a smaller value leaves what was painted.
  for (const Step& s : {Step{0, 0}, Step{100, 150}, Step{150, 225}, Step{200, 300}, Step{260, 300}}) {
    SCOPED_TRACE(s.value);
    SetTBValue(&tb, s.value);
    // Checks the width in the record and the painted pixels separately, since either could be
    // right without the other.
    EXPECT_EQ(tb.box.right - tb.box.left, s.pixels);
    EXPECT_EQ(FilledPixels(), s.pixels);
  }
}

TEST_F(TimeBar, NothingOfAFinishedOperationDividesByZero) {
  // With a maximum of 0 the proportion has no divisor, so the bar has to stay empty whatever value
  // is set.
  OpenTimeBar(&tb, 0, "Nothing to do", 0);
  SetTBValue(&tb, 5);
  EXPECT_EQ(tb.box.right - tb.box.left, 0);
}

TEST_F(TimeBar, EstimateWaitsTenSecondsAndChangesEveryFourthValue) {
  OpenTimeBar(&tb, 200, "Building trials", 0);
  // Eight calls are two full groups of four, so the next estimate falls on the fourth call after
  // the wait whether or not these are counted.
  for (int i = 0; i < 8; ++i) {
    Seconds(1);
    SetTBValue(&tb, static_cast<short>(10 * (i + 1)));
    EXPECT_EQ(Estimate(), "") << "value " << i + 1 << " within the first 10 seconds";
  }
  Seconds(12);  // 20 seconds in
  SetTBValue(&tb, 90);
  SetTBValue(&tb, 95);
  SetTBValue(&tb, 98);
  EXPECT_EQ(Estimate(), "");
  SetTBValue(&tb, 100);  // the fourth: 200 * 20 / 100 - 20 = 20 seconds left
  EXPECT_EQ(Estimate(), " 0:20");
  EXPECT_EQ(tb.lastEtl, 20);
  // Rising by a second is not worth a redraw; falling is.
  Seconds(1);  // 21 s: 200 * 21 / 100 - 21 = 21
  for (int i = 0; i < 4; ++i) SetTBValue(&tb, 100);
  EXPECT_EQ(Estimate(), " 0:20");
  Seconds(79);  // 100 s at 190: 200 * 100 / 190 - 100 = 5
  // 200 * 100 / 190 is 105 after truncation, which leaves 5. That is below the 20 shown, so the
  // text changes.
  for (int i = 0; i < 4; ++i) SetTBValue(&tb, 190);
  EXPECT_EQ(Estimate(), " 0:05");
}

TEST_F(TimeBar, EstimateWaitsUntilTheWaitHasPassedNotMerelyBeenReached) {
  OpenTimeBar(&tb, 200, "Loading", 0);
  ASSERT_EQ(tb.waitSecs, 10);
  Seconds(10);  // elapsed equal to the wait: still nothing
  for (int i = 0; i < 4; ++i) SetTBValue(&tb, 100);
  EXPECT_EQ(Estimate(), "");
  EXPECT_EQ(tb.lastEtl, 0);
  Seconds(1);  // 11 s: 200 * 11 / 100 - 11 = 11 seconds left
  // lastEtl is still 0 here, yet 11 is drawn: the rule that holds back a rising estimate does not
  // apply to the first one.
  for (int i = 0; i < 4; ++i) SetTBValue(&tb, 100);
  EXPECT_EQ(Estimate(), " 0:11");
  EXPECT_EQ(tb.lastEtl, 11);
}

TEST_F(TimeBar, EstimateOfAnOperationOfManyHoursShowsItsFirstFiveCharacters) {
  OpenTimeBar(&tb, 30000, "Reading a long list", 0);
  // The product 30000 * 80000 is 2400000000, more than a signed 32-bit integer holds, so the
  // estimate has to be computed in a wider or unsigned type.
  Seconds(80000);
  for (int i = 0; i < 4; ++i) SetTBValue(&tb, 15000);
  // 30000 * 80000 / 15000 - 80000 = 80000 seconds: 1333 minutes 20.
  EXPECT_EQ(tb.lastEtl, 80000);
  // The full text would be 1333:20, of which five characters remain.
  EXPECT_EQ(Estimate(), "1333:");
}

TEST_F(TimeBar, CommandPeriodCancelsAndTheBarStaysUntilKilled) {
  for (short background : {0, 1}) {
    SCOPED_TRACE(background ? "background form" : "modal form");
    options.backgroundTimebar = background;
    // Each round starts from an empty record, so nothing of the cancelled bar carries over to the
    // other form.
    tb = TimeBarRec{};
    OpenTimeBar(&tb, 10, "Saving", 0);
    ASSERT_NE(tb.dial, nullptr);
    EXPECT_EQ(CheckTBEvents(&tb), 1);
    input->TypeString(".", cmdKey, Soon(2));
    clock_test::AdvanceTicks(5);
    EXPECT_EQ(CheckTBEvents(&tb), 0);
    // No further input has arrived, so the second 0 shows that the cancellation is remembered.
    EXPECT_EQ(CheckTBEvents(&tb), 0);
    EXPECT_TRUE(IsValidWindowPtr(tb.dial));
    // Killing the bar clears the field, so the window pointer is copied for the checks that
    // follow.
    WindowPtr dial = tb.dial;
    KillTimeBar(&tb);
    EXPECT_FALSE(IsValidWindowPtr(dial));
    EXPECT_EQ(WindowProcs(dial), nullptr);
  }
}

TEST_F(TimeBar, ClickOnCancelCancels) {
  OpenTimeBar(&tb, 10, "Reading", 0);
  const Rect cancel = ItemGlobal(kTBItemCancel);
  input->Click(Point{static_cast<int16_t>((cancel.top + cancel.bottom) / 2),
                     static_cast<int16_t>((cancel.left + cancel.right) / 2)},
               0, Soon(2), 1);
  clock_test::AdvanceTicks(5);
  EXPECT_EQ(CheckTBEvents(&tb), 0);
}

TEST_F(TimeBar, ModalFormRegistersItsWindowAndShowsTheWatch) {
  OpenTimeBar(&tb, 10, "A prompt that is longer than the seventy characters the record holds, cut", 0);
  // 69 characters and the terminating zero fill 70 bytes; the prompt is cut right after the comma.
  EXPECT_EQ(std::string(tb.string).size(), 69u);
  WindowProcRec* rec = WindowProcs(tb.dial);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->verify, 138);
  EXPECT_EQ(rec->noPurgeSeg, 1);
  // The window's record points back to tb, so tb must stay where it is until the bar is killed.
  EXPECT_EQ(reinterpret_cast<TimeBarRec*>(rec->data), &tb);
  EXPECT_EQ(WatchCursorNesting(), 1);
  EXPECT_EQ(tb.tbBGable, 0);
  KillTimeBar(&tb);
  EXPECT_EQ(WatchCursorNesting(), 0);
  KillTimeBar(&tb);  // a second kill (as from a cancel procedure) does nothing
}

TEST_F(TimeBar, EventProcReplacesTheOwnHandling) {
  OpenTimeBar(&tb, 10, "Custom", 0);
  // A lambda without captures converts to the plain function pointer the slot needs; its answer
  // therefore travels in the data field.
  tb.EventProc = [](TimeBarRec* t) -> short { return static_cast<short>(t->data); };
  tb.data = 0;
  EXPECT_EQ(CheckTBEvents(&tb), 0);
  tb.data = 1;
  EXPECT_EQ(CheckTBEvents(&tb), 1);
}

TEST_F(TimeBar, KillWaitsForABackgroundBarBehindAnotherWindow) {
  options.backgroundTimebar = 1;
  OpenTimeBar(&tb, 10, "Behind", 0);
  ASSERT_NE(tb.dial, nullptr);
  static const unsigned char title[] = {5, 'O', 't', 'h', 'e', 'r'};
  Rect r{400, 600, 600, 900};
  WindowPtr other = NewCWindow(nullptr, &r, title, true, documentProc, kFirstWindowOfClass, true, 0);
  // Gives the bar passes in which to notice that another window is in front of it.
  for (int i = 0; i < 10; ++i) CheckTBEvents(&tb);
  EXPECT_EQ(tb.tbBack, 1);
  // The user brings the bar forward after three seconds.
  const Rect prompt = ItemGlobal(kTBItemPrompt);
  // Queued before the kill, because KillTimeBar does not return until the bar has come forward.
  // The point lies two pixels inside the prompt's corner.
  input->Click(Point{static_cast<int16_t>(prompt.top + 2), static_cast<int16_t>(prompt.left + 2)}, 0, Soon(180),
               1);
  const UInt32 start = TickCount();
  KillTimeBar(&tb);
  EXPECT_GE(TickCount() - start, 180u);
  EXPECT_EQ(tb.dial, nullptr);
  // The bar asks for attention with at least one beep while it waits.
  EXPECT_FALSE(beep_test::Beeps().empty());
  DisposeWindow(other);
}

}  // namespace
