// The modal loop: which events end a call and with what hit, the filter's
// idle calls, background windows during the loop, nested loops, a cancel
// through the loop, and where Command-keys go in the modal passes.
#include "toolkit/dialogs/ModalLoop.h"

#include "DialogsTestSupport.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/WindowRegistry.h"
#include "toolkit/dialogs/KeyFilter.h"

namespace {

// In the order of the Add calls in SetUp; the key map further down names kLoopOK by its number, 1.
enum : short { kLoopOK = 1, kLoopField = 2, kNote = 3 };

// What the test filters saw.
struct Seen {
  int nulls = 0;
  int others = 0;  // clicks and keys
  std::vector<int16_t> hitsAtIdle;
};
// Global because the filters are plain functions that carry no data of their own. SetUp clears it,
// and so does a test that runs several cases.
Seen seen;
int backUpdates = 0;

// Counts and always declines, so when a call ends under this filter it was the loop's own handling
// that ended it. Updates and activations are not counted.
Boolean RefusingFilter(WindowPtr, EventRecord* e, int16_t*) {
  if (e->what == nullEvent)
    ++seen.nulls;
  else if (e->what == mouseDown || e->what == keyDown)
    ++seen.others;
  return false;
}

// Reached through backRec when the loop handles an update of the window behind the dialog; the
// count tells how many redraws it was asked for.
void CountBackUpdate(WindowPtr w) {
  ++backUpdates;
  EraseRect(&w->portRect);
}

class ModalLoopTest : public ToolkitDialogTest {
 protected:
  void SetUp() override {
    ToolkitDialogTest::SetUp();
    seen = Seen{};
    backUpdates = 0;
    const Rect backBounds{450, 600, 650, 900};
    back = NewCWindow(nullptr, &backBounds, PStr("Back"), true, documentProc, kFirstWindowOfClass, false, 0);
    ASSERT_NE(back, nullptr);
    backRec = WindowProcRec{};
    backRec.UpdateProc = CountBackUpdate;
    // The registry is given the address of the fixture's record, so the record is a member and is
    // taken out in TearDown before the window goes.
    RegisterWindow(back, &backRec);
    ItemList items;
    items.Add(ctrlItem + btnCtrl, Rect{200, 300, 220, 380}, "OK")
        .Add(editText, Rect{20, 20, 36, 180}, "")
        .Add(statText, Rect{60, 20, 80, 180}, "Note");
    d = Dialog(items);
    ASSERT_NE(d, nullptr);
    // Brings the dialog in front of the other window; Settle then removes the events this caused,
    // so that a test starts with none that might end or disturb its first call.
    SelectWindow(d);
    Settle();
  }
  void TearDown() override {
    // The loop's filter and the key map are globals, cleared here so that a failed test does not
    // pass them on.
    ZYMModalFilterProc = nullptr;
    keyMapping = nullptr;
    DeregisterWindow(back);
    DisposeWindow(back);
    ToolkitDialogTest::TearDown();
  }

  // Takes the activations and updates the window changes left pending.
  static void Settle() {
    EventRecord e;
    // An update event keeps coming back as long as the window has an update region. BeginUpdate
    // empties that region; without the pair below this loop would not end.
    while (GetNextEvent(activMask | updateMask, &e)) {
      if (e.what != updateEvt) continue;
      WindowPtr w = GetEventWindow(&e);
      BeginUpdate(w);
      EndUpdate(w);
    }
  }

  // In global coordinates, as the input driver wants them. The OK button spans 200 to 220 and 300
  // to 380, so its middle is 210 down and 340 across before the conversion.
  Point Middle(short item) {
    Rect r{};
    GetDItemRect(d, item, &r);
    return Global(Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)});
  }
  static bool UpdatePending(WindowPtr w) { return !EmptyRgn(reinterpret_cast<WindowPeek>(w)->updateRgn); }

  WindowPtr back = nullptr;
  WindowProcRec backRec{};
  DialogPtr d = nullptr;
};

TEST_F(ModalLoopTest, WithoutAFilterOnlyTheDialogsOwnEventsEndTheCall) {
  // Both windows owe a redraw when the loop starts, and the click comes 30 ticks later. If an
  // update ended the call, it would return too early and without the button's hit.
  InvalWindowRect(d, &d->portRect);
  InvalWindowRect(back, &back->portRect);
  const UInt32 start = TickCount();
  input_.Click(Middle(kLoopOK), 0, start + 30, 2);
  int16_t hit = -1;
  ZYMModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, kLoopOK);
  EXPECT_GE(TickCount(), start + 30) << "the updates before the click ended nothing";
  EXPECT_FALSE(UpdatePending(d)) << "the dialog was redrawn";
  EXPECT_EQ(backUpdates, 1) << "the window behind was redrawn too";
  // The loop registers a record for the dialog while it runs and must take it away again on
  // return.
  EXPECT_EQ(WindowProcs(d), nullptr) << "the loop's record is gone";

  // A key typed into the field ends the next call with the field's hit.
  input_.TypeString("x", 0, TickCount() + 5);
  ZYMModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, kLoopField);
  Str255 text;
  GetDItemText(d, kLoopField, text);
  EXPECT_EQ(FromP(text), "x");
}

TEST_F(ModalLoopTest, AFilterAnsweringNoStillLetsClicksAndKeysEndEachCall) {
  struct Case {
    const char* name;
    bool key;
    Point where;
    int16_t hit;
  };
  // The last point, 280 down and 20 across, lies below the items but inside the dialog: such a
  // click ends the call too, with hit 0. The 12 ticks before the input leave time for at least two
  // idle passes.
  const Case cases[] = {
      {"a key in the field", true, {}, kLoopField},
      {"a click on the note", false, Middle(kNote), kNote},
      {"a click on no item", false, Global(Point{280, 20}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen = Seen{};
    if (c.key)
      input_.TypeString("a", 0, TickCount() + 12);
    else
      input_.Click(c.where, 0, TickCount() + 12, 2);
    // Not a value the loop should report, so a hit of 0 is known to have been written.
    int16_t hit = -1;
    ZYMModalDialog(RefusingFilter, &hit);
    EXPECT_EQ(hit, c.hit);
    EXPECT_GE(seen.nulls, 2) << "one idle call a pass";
    EXPECT_EQ(seen.others, 1) << "the filter saw the event first";
  }
}

TEST_F(ModalLoopTest, AClickInABackgroundWindowBeepsAndTheDialogStaysInFront) {
  InvalWindowRect(back, &back->portRect);
  const Point inBack{550, 750};
  input_.Click(inBack, 0, TickCount() + 5, 2);
  // The second click is what ends the call. Had the click in the back window ended it, the hit
  // would not be the OK button.
  input_.Click(Middle(kLoopOK), 0, TickCount() + 30, 2);
  int16_t hit = -1;
  ZYMModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, kLoopOK);
  EXPECT_EQ(beep_test::Beeps().size(), 1u);
  EXPECT_EQ(FrontWindow(), d);
  EXPECT_EQ(backUpdates, 1);
}

TEST_F(ModalLoopTest, AnotherWindowIsDraggedOnlyWithCommand) {
  // The structure region includes the title bar, so a point 8 below its top is in the bar. The
  // same box measured after the drag gives the distance moved.
  const Rect before = (**reinterpret_cast<WindowPeek>(back)->strucRgn).rgnBBox;
  const Point title{static_cast<short>(before.top + 8), static_cast<short>(before.left + 60)};
  const Point moved{static_cast<short>(title.v + 40), static_cast<short>(title.h - 100)};
  const UInt32 t = TickCount();
  input_.MouseDown(title, cmdKey, t + 5);
  input_.MoveMouse(moved, t + 8);
  input_.MouseUp(moved, t + 11);
  // The drag itself ends no call, so a later click on OK is needed to get out of the loop.
  input_.Click(Middle(kLoopOK), 0, t + 30, 2);
  int16_t hit = -1;
  ZYMModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, kLoopOK);
  const Rect after = (**reinterpret_cast<WindowPeek>(back)->strucRgn).rgnBBox;
  EXPECT_EQ(after.top - before.top, 40);
  EXPECT_EQ(after.left - before.left, -100);
  EXPECT_EQ(FrontWindow(), d) << "dragged behind, not brought in front";
  EXPECT_TRUE(beep_test::Beeps().empty());
}

TEST_F(ModalLoopTest, TheIdleCallSeesAClearedHit) {
  // A leftover from an earlier call: the filter must find 0 in its place, neither this 77 nor the
  // caller's -1.
  ZYMModalHit = 77;
  int16_t hit = -1;
  ZYMModalDialog(
      [](WindowPtr, EventRecord* e, int16_t* itemHit) -> Boolean {
        if (e->what != nullEvent) return false;
        seen.hitsAtIdle.push_back(*itemHit);
        *itemHit = 5;
        return true;
      },
      &hit);
  EXPECT_EQ(hit, 5);
  // One entry also shows that the first idle call, by answering true, ended the loop.
  EXPECT_EQ(seen.hitsAtIdle, (std::vector<int16_t>{0}));
}

TEST_F(ModalLoopTest, KeyMapsEndTheCallThroughTheFilter) {
  static const unsigned char kMap[] = "#c\x01";
  keyMapping = kMap;
  // The map has the # prefix, so the key needs Command to reach item 1.
  input_.PressKey(kKeyC, cmdKey, TickCount() + 5, 1);
  int16_t hit = -1;
  ZYMModalDialog(KeyFilter, &hit);
  EXPECT_EQ(hit, kLoopOK);
  // Idle passes end KeyFilterWithNulls's calls with no hit.
  ZYMModalDialog(KeyFilterWithNulls, &hit);
  EXPECT_EQ(hit, 0);
}

// The dialog the outer filter runs, and what it saw.
struct Nested {
  DialogPtr inner = nullptr;
  Point innerOK{};
  int16_t innerHit = -1;
  ZYMModalFilterProcPtr filterAfterInner = nullptr;
  int calls = 0;
} nested;

// Runs a whole inner dialog during its first idle call, then declines without writing a hit.
// Whatever the outer call reports therefore comes from the inner loop.
Boolean OuterFilter(WindowPtr, EventRecord* e, int16_t* itemHit) {
  if (e->what != nullEvent) return false;
  // Keeps the test from hanging: should the outer loop go on, the second idle call ends it with a
  // hit that fails the check.
  if (++nested.calls > 1) {
    *itemHit = 99;  // the outer call should have ended already
    return true;
  }
  SelectWindow(nested.inner);
  ShowWindow(nested.inner);
  // As callers do: again until the ending hit (the activation ends a call too).
  for (int i = 0; i < 10 && nested.innerHit != 1; ++i) ZYMModalDialog(nullptr, &nested.innerHit);
  // Read while the outer loop is still running, when its own filter has to be the current one
  // again.
  nested.filterAfterInner = ZYMModalFilterProc;
  HideWindow(nested.inner);
  return false;
}

TEST_F(ModalLoopTest, ADialogRunFromAnotherLoopsFilterEndsTheOuterCallToo) {
  ItemList items;
  items.Add(ctrlItem + btnCtrl, Rect{10, 10, 30, 90}, "Inner");
  const Rect r{300, 550, 350, 700};
  nested = Nested{};
  // Created hidden, so the outer dialog is in front until the filter shows this one.
  nested.inner = NewColorDialog(nullptr, &r, PStr("Inner"), false, dBoxProc, kFirstWindowOfClass, false, 0, items.Make());
  ASSERT_NE(nested.inner, nullptr);
  dialogs_.push_back(nested.inner);
  // The inner button starts 10 in from the window's corner at 300 and 550, so it covers 310 to 330
  // down and 560 to 640 across; the click is at its centre.
  input_.Click(Point{320, 600}, 0, TickCount() + 20, 2);
  int16_t hit = -1;
  ZYMModalDialog(OuterFilter, &hit);
  EXPECT_EQ(nested.innerHit, 1);
  EXPECT_EQ(nested.calls, 1) << "the outer call ended with the inner one's pass";
  EXPECT_EQ(hit, 1) << "reporting the inner loop's hit";
  EXPECT_EQ(nested.filterAfterInner, &OuterFilter) << "the inner call put the outer filter back";
  EXPECT_EQ(ZYMModalFilterProc, nullptr);
}

// Only its address matters: it marks the filter that must be current again after the cancel.
Boolean SentinelFilter(WindowPtr, EventRecord*, int16_t*) { return false; }

TEST_F(ModalLoopTest, ACancelThroughTheLoopRemovesTheRecordAndRestoresTheFilter) {
  ZYMModalFilterProc = SentinelFilter;  // as an outer loop would have it
  static DialogPtr dialog;
  dialog = d;
  // DoCancelStack leaves the inner procedure and the shelter then yields 0. The procedure's own 1
  // would mean that the loop returned in the ordinary way.
  const SInt32 outcome = ShelterProc(
      [](Ptr) -> SInt32 {
        int16_t hit = 0;
        ZYMModalDialog(
            [](WindowPtr w, EventRecord* e, int16_t*) -> Boolean {
              EXPECT_NE(WindowProcs(w), nullptr) << "the record is there while the loop runs";
              if (e->what == nullEvent) DoCancelStack();
              return false;
            },
            &hit);
        return 1;
      },
      nullptr);
  EXPECT_EQ(outcome, 0) << "the cancel left the shelter";
  EXPECT_EQ(WindowProcs(dialog), nullptr);
  EXPECT_EQ(ZYMModalFilterProc, &SentinelFilter) << "no filter of the abandoned loop stays";
  EXPECT_TRUE(IsValidWindowPtr(dialog)) << "closing the dialog is its opener's business";
}

// A filter draws in the dialog's port; the cancel that ends the loop must
// not leave that port current for the caller.
TEST_F(ModalLoopTest, ACancelThroughTheLoopPutsTheCallersPortBack) {
  SetPort(back);
  ShelterProc(
      [](Ptr) -> SInt32 {
        int16_t hit = 0;
        ZYMModalDialog(
            [](WindowPtr w, EventRecord* e, int16_t*) -> Boolean {
              // Changes the port on purpose before cancelling, so that finding the back window's
              // port afterwards proves it was restored.
              SetPort(w);
              if (e->what == nullEvent) DoCancelStack();
              return false;
            },
            &hit);
        return 1;
      },
      nullptr);
  GrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_EQ(port, back);
}

TEST_F(ModalLoopTest, ThePortOfTheCallerComesBack) {
  // The same rule for a call that ends normally: the port is the caller's, not the dialog's, when
  // the hit comes back.
  SetPort(back);
  input_.Click(Middle(kLoopOK), 0, TickCount() + 5, 2);
  int16_t hit = -1;
  ZYMModalDialog(nullptr, &hit);
  GrafPtr port = nullptr;
  GetPort(&port);
  EXPECT_EQ(port, back);
}

// A dialog with its own record, run by ModalLoop.
struct OwnRecord {
  std::vector<short> hooked;
  int events = 0;
} own;

TEST_F(ModalLoopTest, CommandKeysGoToTheCommandHookInModalLoopsAndToTheDialogInZYMModalDialog) {
  own = OwnRecord{};
  WindowProcRec rec{};
  rec.EventProc = [](WindowPtr, EventRecord*) -> short { return ++own.events, 1; };
  // Gets the key as a character, so Command-C arrives as 'c'. Its result of 1 marks the key as
  // dealt with, and the event must not reach EventProc as well.
  rec.CommandHook = [](short key, WindowPtr, SInt32, EventRecord*) -> short {
    own.hooked.push_back(key);
    return 1;
  };
  RegisterWindow(d, &rec);
  input_.PressKey(kKeyC, cmdKey, TickCount() + 3, 1);
  input_.TypeString("a", 0, TickCount() + 6);
  // Repeats until the plain a has reached the window; the Command-key comes three ticks before it.
  // The limit of 10 bounds the passes if the key never arrives.
  for (int i = 0; i < 10 && own.events == 0; ++i) ModalLoop();
  // The record is a local and must leave the registry before the test ends. It also has to be gone
  // before the modal dialog call below, which uses a record of its own.
  DeregisterWindow(d);
  EXPECT_EQ(own.hooked, (std::vector<short>{'c'}));
  EXPECT_EQ(own.events, 1) << "the plain key went to the window";

  // The modal dialog's passes give the Command-key to the dialog's key filter.
  SetDItemText(d, kLoopField, PStr("abc"));
  // The whole "abc" is selected, so an empty field afterwards shows that the cut was carried out
  // and not merely reported.
  SelectDialogItemText(d, kLoopField, 0, 32767);
  input_.PressKey(kKeyX, cmdKey, TickCount() + 3, 1);
  int16_t hit = -1;
  ZYMModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, kLoopField);
  Str255 text;
  GetDItemText(d, kLoopField, text);
  EXPECT_EQ(FromP(text), "") << "Command-X cut the field's text";
}

}  // namespace
