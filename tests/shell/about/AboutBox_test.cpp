// The about box: opening it while it is open, under a modal dialog, closing
// it, the credits' speed and scrolling, and the pace of its idle steps.
#include "AboutTestSupport.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

namespace {

constexpr UInt8 kShiftKey = 56;

// Builds a mouse-down record at the centre of an item's box without queueing it. Callers either
// hand the record straight to AboutEvent or take only its point for a scheduled click.
EventRecord ClickAt(DialogPtr dial, short item, EventModifiers modifiers) {
  Rect r{};
  short type = 0;
  Handle h = nullptr;
  GetDialogItem(dial, item, &type, &h, &r);
  Point p{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
  // LocalToGlobal works through the current port, so the dialog's window has to be the port first.
  // It is still the port when the function returns.
  SetPort(GetDialogWindow(dial));
  LocalToGlobal(&p);
  EventRecord e{};
  e.what = mouseDown;
  e.where = p;
  e.when = TickCount();
  e.modifiers = modifiers;
  return e;
}

}  // namespace

class AboutBoxTest : public AboutTest {};

TEST_F(AboutBoxTest, UnderAModalDialogItRunsUntilAModifierAndLeavesNoWindow) {
  for (short depth : {2, 32}) {
    SCOPED_TRACE(depth);
    UseDepth(depth);
    menusGrayed = 1;
    const int windows = VisibleWindows();
    bool shown = false;
    // With the menus grayed, DoAboutZYM returns only when the show is over, so the extra window
    // has to be counted from inside its loop, at tick 5, well before shift goes down at tick 20.
    AtTick look(TickCount() + 5, [&] { shown = VisibleWindows() == windows + 1; });
    input.KeyDown(kShiftKey, 0, TickCount() + 20);
    input.KeyUp(kShiftKey, TickCount() + 22);
    // This plain key is queued before the show starts. The window must still be up at tick 5, and
    // the key must be gone from the queue at the end.
    PostEvent(keyDown, 'x');
    EXPECT_EQ(DoAboutZYM(nullptr, 0), nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(VisibleWindows(), windows);
    EXPECT_EQ(aboutOpen, nullptr);
    EXPECT_EQ(animated, nullptr);
    EXPECT_TRUE(QueueEmpty());
    // Takes the clock past the release of shift at tick 22, even if the show returned at tick 20,
    // before the next depth begins.
    clock_test::AdvanceTicks(5);
  }
}

TEST_F(AboutBoxTest, ASecondAboutBringsItForwardOrBeepsUnderAModalDialog) {
  DialogPtr about = DoAboutZYM(nullptr, 0);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(aboutOpen, about);
  const Rect r{200, 200, 400, 500};
  WindowPtr other = NewCWindow(nullptr, &r, PStr("Other"), true, documentProc, kFirstWindowOfClass, true, 0);
  ASSERT_EQ(FrontWindow(), other);
  EXPECT_EQ(DoAboutZYM(nullptr, 0), about);
  EXPECT_EQ(FrontWindow(), GetDialogWindow(about));

  SelectWindow(other);
  menusGrayed = 1;
  EXPECT_EQ(DoAboutZYM(nullptr, 0), about);
  EXPECT_EQ(FrontWindow(), other);
  // The count covers the whole test, since SetUp clears the beeps. One beep therefore also means
  // that the earlier call, which brought the box forward, was silent.
  EXPECT_EQ(beep_test::Beeps().size(), 1u);
  menusGrayed = 0;
  DisposeWindow(other);
}

TEST_F(AboutBoxTest, ClosingAlwaysRemovesTheWindow) {
  for (short depth : {1, 8, 32}) {
    SCOPED_TRACE(depth);
    UseDepth(depth);
    const int windows = VisibleWindows();
    DialogPtr about = DoAboutZYM(nullptr, 0);
    ASSERT_NE(about, nullptr);
    WindowPtr window = GetDialogWindow(about);
    ASSERT_NE(WindowProcs(window), nullptr);
    // Closes through the window's registered procedure. From here on `window` is only a value to
    // look up and must not be dereferenced.
    EXPECT_EQ(WindowProcs(window)->CloseProc(window), 1);
    EXPECT_EQ(VisibleWindows(), windows);
    EXPECT_FALSE(IsValidWindowPtr(window));
    EXPECT_EQ(aboutOpen, nullptr);
    EXPECT_EQ(animated, nullptr);
    EXPECT_EQ(abtText, nullptr);
  }
}

TEST_F(AboutBoxTest, EachCreditsClickSpeedsTheScrollAndShiftClicksSlowItToOne) {
  DialogPtr about = DoAboutZYM(nullptr, 0);
  ASSERT_NE(about, nullptr);
  WindowPtr window = GetDialogWindow(about);
  EXPECT_EQ(aboutScroll, 1);
  struct Step {
    EventModifiers modifiers;
    short after;
  } steps[] = {{0, 2}, {0, 3}, {shiftKey, 2}, {cmdKey, 1}, {shiftKey, 1}, {0, 2}};
  for (const Step& s : steps) {
    EventRecord e = ClickAt(about, kAboutCreditsItem, s.modifiers);
    AboutEvent(window, &e);
    EXPECT_EQ(aboutScroll, s.after);
  }
  // Two pixels a step, then from above the view back to its bottom.
  ASSERT_NE(abtText, nullptr);
  const short top = (**abtText).destRect.top;
  DoAbtTextScroll();
  EXPECT_EQ((**abtText).destRect.top, top - 2);
  const int height = (**abtText).nLines * 12;
  ASSERT_GT(height, 0);
  // Scrolls until the text's bottom edge is at or above the top of the view. With a view top of
  // 100 and a height of 240, that is a destRect.top of -140 or less. The cap of 2000 ends the loop
  // if the text never gets there.
  for (int i = 0; i < 2000 && (**abtText).destRect.top + height > (**abtText).viewRect.top; ++i) DoAbtTextScroll();
  DoAbtTextScroll();
  EXPECT_EQ((**abtText).destRect.top, (**abtText).viewRect.bottom);
}

TEST_F(AboutBoxTest, IdleStepsComeSevenTicksApartAndOnlyInFront) {
  DialogPtr about = DoAboutZYM(nullptr, 0);
  ASSERT_NE(about, nullptr);
  ASSERT_NE(animated, nullptr);
  WindowPtr window = GetDialogWindow(about);
  // Starts the interval at a known tick, so the first step is timed from here and not from the
  // opening of the box.
  lastMove = TickCount();
  std::vector<UInt32> stepsAt;
  SInt16 count = animated->count;
  for (int i = 0; i < 60; ++i) {
    clock_test::AdvanceTicks(1);
    AboutBackground(window);
    if (animated->count != count) stepsAt.push_back(TickCount());
    count = animated->count;
  }
  // Steps exactly 7 ticks apart would fall at 7, 14 and so on up to 56, eight in 60 ticks. Asking
  // for seven still allows gaps of 8 ticks, while gaps of 9 would give only six.
  ASSERT_GE(stepsAt.size(), 7u);
  for (size_t i = 1; i < stepsAt.size(); ++i) EXPECT_GE(stepsAt[i] - stepsAt[i - 1], 7u);

  const Rect r{200, 200, 400, 500};
  WindowPtr other = NewCWindow(nullptr, &r, PStr("Other"), true, documentProc, kFirstWindowOfClass, true, 0);
  // Twenty ticks span more than two intervals, so a box that still stepped behind the other window
  // would change the count.
  for (int i = 0; i < 20; ++i) {
    clock_test::AdvanceTicks(1);
    AboutBackground(window);
  }
  EXPECT_EQ(animated->count, count);
  DisposeWindow(other);
}

TEST_F(AboutBoxTest, TheStepButtonTakesOneStepAndScrollsTheCredits) {
  DialogPtr about = DoAboutZYM(nullptr, 0);
  ASSERT_NE(about, nullptr);
  ASSERT_NE(animated, nullptr);
  ASSERT_FALSE(Hidden(about, kAboutStepItem));
  const short top = (**abtText).destRect.top;
  const UInt32 start = TickCount();
  const EventRecord at = ClickAt(about, kAboutStepItem, 0);
  // The click is due at start + 1, the tick the next line advances to, so GetNextEvent finds a
  // real queued mouse-down.
  input.Click(at.where, 0, start + 1, 2);
  clock_test::AdvanceTicks(1);
  EventRecord e{};
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  AboutEvent(GetDialogWindow(about), &e);
  EXPECT_EQ(animated->count, 1);
  EXPECT_EQ((**abtText).destRect.top, top - 1);
  EXPECT_GE(TickCount() - start, 8u);  // the click's tick and the step's 7
  DrawUpdates();
  SavePng("about-box");
}

// The loaded extensions' small icons stand in a row, 20 pixels apart, from
// the left of item 14.
TEST_F(AboutBoxTest, ExtensionIconsStandInARowTwentyPixelsApart) {
  extension_icons = newinfstr(12);
  // Each entry packs two numbers: ApplicationResource in the high 16 bits and the icon's number,
  // 128, in the low 16. Adding the same entry twice lets the two drawn icons be compared by their
  // pixel counts.
  const SInt32 icon = (SInt32{ApplicationResource} << 16) | 128;
  infaddlong(extension_icons, icon);
  infaddlong(extension_icons, icon);
  DialogPtr about = DoAboutZYM(nullptr, 0);
  ASSERT_NE(about, nullptr);
  DrawUpdates();
  Rect row = ItemBox(about, kAboutExtensionsItem);
  SetPort(GetDialogWindow(about));
  // Converts only the top left corner. The box's bottom and right stay local, so only row.top and
  // row.left may be used below.
  LocalToGlobal(reinterpret_cast<Point*>(&row.top));
  const ScreenImage screen = ReadScreenImage();
  // Counts the pixels that are not pure white in a 16 by 16 square, ignoring the top byte of each
  // pixel.
  auto dark = [&](int left) {
    int n = 0;
    for (int v = row.top; v < row.top + 16; ++v)
      for (int h = left; h < left + 16; ++h) n += (screen.At(h, v) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  };
  EXPECT_GT(dark(row.left), 20);
  EXPECT_EQ(dark(row.left + 20), dark(row.left));
  EXPECT_EQ(dark(row.left + 40), 0);
  // The box is closed before its icon list is freed. Left to TearDown, it would close only after
  // the list was gone.
  CloseSplash(GetDialogWindow(about));
  tossinfstr(extension_icons);
  extension_icons = nullptr;
}

// A click on the icons pops up the extension files' names as they are,
// none read as a menu command; the choice changes nothing.
TEST_F(AboutBoxTest, AClickOnTheIconsListsTheExtensionFilesLiterally) {
  extension_file_names = InitZYMList(0, Cstring, 8);
  // In Menu Manager item text a semicolon separates items, and (, /, ^ and ! are also commands.
  // Read that way, the first name would become two items and both would lose characters.
  const char* names[] = {"Grid;(Box)/Q", "Timer^1!"};
  for (const char* n : names) AddToZYMList(extension_file_names, const_cast<char*>(n), 0);
  DialogPtr about = DoAboutZYM(nullptr, 0);
  ASSERT_NE(about, nullptr);
  DrawUpdates();
  std::vector<std::string> shown;
  // The menu exists only while the pop-up is tracking, so its items are read at tick 3, after the
  // click at tick 1 and inside AboutEvent. If no menu is found, `shown` stays empty and the
  // comparison fails.
  AtTick look(TickCount() + 3, [&] {
    if (MenuHandle menu = GetMenuHandle(kExtensionsPopUpMenu))
      for (int16_t i = 1; i <= CountMenuItems(menu); ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        shown.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
      }
  });
  const EventRecord at = ClickAt(about, kAboutExtensionsItem, 0);
  input.Click(at.where, 0, TickCount() + 1, 6);
  clock_test::AdvanceTicks(1);
  EventRecord e{};
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  AboutEvent(GetDialogWindow(about), &e);
  EXPECT_EQ(shown, (std::vector<std::string>{names[0], names[1]}));
  EXPECT_EQ(GetMenuHandle(kExtensionsPopUpMenu), nullptr);
  CloseSplash(GetDialogWindow(about));
  KillList(extension_file_names);
  extension_file_names = nullptr;
}
