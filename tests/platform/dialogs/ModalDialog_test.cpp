// The modal dialog call and alerts, driven by scripted clicks and keys:
// the filter sees every event first, Return and Enter press the default
// item, Escape and Command-period the cancel item, hidden and disabled
// items take no click.
#include <algorithm>
#include <iterator>

#include "DialogTestSupport.h"
#include "platform/screen/Screen.h"

namespace {

std::vector<EventKind> g_seen;
Boolean Recording(DialogPtr, EventRecord* e, int16_t*) {
  g_seen.push_back(e->what);
  return false;
}

Boolean ClaimsX(DialogPtr, EventRecord* e, int16_t* hit) {
  g_seen.push_back(e->what);
  if (e->what == keyDown && (e->message & charCodeMask) == 'x') {
    *hit = 7;
    return true;
  }
  return false;
}

TEST_F(DialogTest, ModalDialogReturnsTheClickedItemAfterTheFilterSawIt) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  g_seen.clear();
  ClickAt(Middle(d, 4), 20);  // late enough for idle passes before it
  int16_t hit = 0;
  ModalDialog(Recording, &hit);
  EXPECT_EQ(hit, 4);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.back(), mouseDown) << "the click went to the filter before ending the call";
  EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), updateEvt), g_seen.end());
  EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), nullEvent), g_seen.end());

  // A filter that claims an event decides the item.
  FlushEvents(everyEvent, 0);
  g_seen.clear();
  input_.TypeString("x", 0, TickCount() + 2);
  ModalDialog(ClaimsX, &hit);
  EXPECT_EQ(hit, 7);
  EXPECT_EQ(g_seen.back(), keyDown);
}

// What the display showed of a dialog while its modal loop waited: the
// frames presented during the loop, and whether one showed the dialog's
// pixels as drawn.
struct ShownDuringLoop {
  Rect area{};
  UInt64 framesSeen = 0;
  bool dialogShown = false;
} g_during;

Boolean WatchingTheDisplay(DialogPtr, EventRecord* e, int16_t*) {
  if (e->what != nullEvent || g_during.dialogShown || PresentedFrameCount() == g_during.framesSeen) return false;
  g_during.framesSeen = PresentedFrameCount();
  const ScreenImage shown = ReadPresentedImage(), drawn = ReadScreenImage();
  if (shown.width != drawn.width || shown.height != drawn.height) return false;
  bool same = true;
  for (int v = g_during.area.top; v < g_during.area.bottom && same; ++v)
    for (int h = g_during.area.left; h < g_during.area.right && same; ++h) same = shown.At(h, v) == drawn.At(h, v);
  g_during.dialogShown = same;
  return false;
}

TEST_F(DialogTest, AModalLoopShowsTheDialogWhileItWaits) {
  ASSERT_EQ(StartScreen(ScreenBackendChoice::kHeadless), noErr);
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  g_during = ShownDuringLoop{};
  SetPort(d);
  g_during.area = d->portRect;
  Point topLeft{g_during.area.top, g_during.area.left}, bottomRight{g_during.area.bottom, g_during.area.right};
  LocalToGlobal(&topLeft);
  LocalToGlobal(&bottomRight);
  g_during.area = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
  g_during.framesSeen = PresentedFrameCount();
  const UInt64 before = g_during.framesSeen;
  ClickAt(Middle(d, 4), 30);
  int16_t hit = 0;
  ModalDialog(WatchingTheDisplay, &hit);
  EXPECT_EQ(hit, 4);
  EXPECT_GT(g_during.framesSeen, before) << "the loop presented";
  EXPECT_TRUE(g_during.dialogShown) << "a frame showed the dialog as drawn";
  StopScreen();
}

TEST_F(DialogTest, KeysPressTheDefaultAndCancelItems) {
  struct Case {
    const char* what;
    int16_t defaultItem, cancelItem;
    UInt8 key;
    EventModifiers mods;
    int16_t expected;
  };
  const Case cases[] = {
      {"Return", 1, 0, kKeyReturn, 0, 1},
      {"Enter", 1, 0, kKeyEnter, 0, 1},
      {"Return with another default", 2, 0, kKeyReturn, 0, 2},
      {"Escape without a cancel item goes to the edit field", 1, 0, kKeyEscape, 0, 6},
      {"Escape", 1, 2, kKeyEscape, 0, 2},
      {"Command-period", 1, 2, kKeyPeriod, cmdKey, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogPtr d = Open();
    ASSERT_NE(d, nullptr);
    SetDialogDefaultItem(d, c.defaultItem);
    SetDialogCancelItem(d, c.cancelItem);
    Key(c.key, c.mods);
    int16_t hit = 0;
    ModalDialog(nullptr, &hit);
    EXPECT_EQ(hit, c.expected);
    FlushEvents(everyEvent, 0);
    DisposeDialog(d);
    made_.clear();
  }
}

TEST_F(DialogTest, ReturnWithAnInactiveDefaultButtonIsSwallowed) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  Handle ok = nullptr;
  GetDialogItem(d, 1, nullptr, &ok, nullptr);
  HiliteControl(reinterpret_cast<ControlHandle>(ok), kControlInactive);
  std::string before = ItemString(d, 6);
  Key(kKeyReturn);
  ClickAt(Middle(d, 4), 30);
  int16_t hit = 0;
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 4);
  EXPECT_EQ(ItemString(d, 6), before) << "no return typed into the field";
}

TEST_F(DialogTest, HiddenAndDisabledItemsTakeNoClick) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  Point okPlace = Middle(d, 1);
  HideDialogItem(d, 1);
  ClickAt(okPlace);                 // where the hidden button was
  ClickAt(Middle(d, 8), 10);        // a disabled static text
  ClickAt(Middle(d, 2), 20);        // the Cancel button
  int16_t hit = 0;
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 2);
}

TEST_F(DialogTest, TypingGoesIntoTheEditField) {
  DialogPtr d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetDialogKeyboardFocusItem(d), 6);
  input_.TypeString("ab", 0, TickCount() + 2, 2);
  int16_t hit = 0;
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 6);
  ModalDialog(nullptr, &hit);
  EXPECT_EQ(hit, 6);
  // The field's text was selected when the dialog opened; typing replaced it.
  EXPECT_EQ(ItemString(d, 6), "ab");
}

TEST_F(DialogTest, AlertStagesChooseDefaultBoxAndBeeps) {
  struct Stage {
    int16_t expected;
    size_t beeps;
  };
  // Return each time: the default item of the stage answers.
  const Stage stages[] = {{1, 1}, {2, 0}, {-1, 0}, {1, 2}, {1, 2}};
  for (size_t i = 0; i < std::size(stages); ++i) {
    SCOPED_TRACE(i);
    beep_test::ClearBeeps();
    Key(kKeyReturn);
    EXPECT_EQ(Alert(129, nullptr), stages[i].expected);
    EXPECT_EQ(beep_test::Beeps().size(), stages[i].beeps);
    EXPECT_EQ(GetWindowList(), nullptr) << "the alert is gone";
    FlushEvents(everyEvent, 0);
  }
  // Another alert starts over.
  ResetAlertStage();
  Key(kKeyReturn);
  EXPECT_EQ(StopAlert(129, nullptr), 1);
}

}  // namespace
