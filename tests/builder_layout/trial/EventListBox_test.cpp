// The icon list and the info box as scripted input: clicks with Shift and
// Command, rubber bands, arrow keys, the palette's drop, typed starts and
// durations, and the link and duration pop-ups.
#include "builder_layout/trial/EventListBox.h"

#include <gtest/gtest.h>

#include "TrialFixture.h"
#include "builder_core/codecs/TimingCodecs.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TrialEvents.h"
#include "platform/controls/Control.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/events/LaterSteps.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"

namespace {

using edit_test::Strings;
using Events = std::vector<std::pair<std::string, Strings>>;

// ChoosePopUp turns item numbers into mouse positions with this height, so it has to equal the
// height of a menu row; otherwise the button would come up over a different item.
constexpr short kMenuItemHeight = 16;

// A, B and C on rows 0, 40 and 80 of the list.
const Events kThree = {{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 500"}},
                       {"B", {"EventType: Text", "Onset: 50 after start of A", "Duration: 300"}},
                       {"C", {"EventType: Text", "Onset: 0 after end of B", "Duration: 200"}}};

// Drives the icon list and the info box through simulated mouse input and direct calls. A test
// writes its script with OpenTrial, calls Shown to get a window with known icon places, and then
// reads results back from the window record through SelectedNames or from the script through Text.
class EventListTest : public TrialTest {
 protected:
  // Returns null when no window opens, which the callers check before going on. The icon places
  // are set after the first Drain and the list is drawn once more, so that what is on screen
  // agrees with them.
  WindowPtr Shown() {
    WindowPtr w = Open();
    if (!w) return nullptr;
    ShowWindow(w);
    SelectWindow(w);
    Drain();
    TrialWindow* t = Win();
    // Point takes the vertical value first: event 2 goes to v = 80, h = 5.
    for (short i = 0; i < t->count; i++) t->event[i].position = Point{static_cast<short>(40 * i), 5};
    DrawIconList(1, 1, w, 2, nullptr);
    return w;
  }
  // The middle of `name`'s icon, in window coordinates.
  Point Icon(const char* name) {
    RgnHandle rgn = NewRgn();
    // The place comes from the list's own drag outline for this one event, so the tests need not
    // repeat the layout arithmetic and still hit the icon after it has moved.
    MakeIconDragRgn(rgn, nullptr, nullptr, nullptr, nullptr, nullptr, Win(), Index(name), 0, 0, 0);
    // Copied out by value, because DisposeRgn frees the region that holds the box.
    const Rect box = (**rgn).rgnBBox;
    DisposeRgn(rgn);
    return Point{static_cast<short>(box.top + 8), static_cast<short>(box.left + 8)};
  }
  // Names come in event order, not in the order of selection, so expected lists are written A, B,
  // C however the clicks went.
  std::vector<std::string> SelectedNames() {
    std::vector<std::string> out;
    TrialWindow* t = Win();
    for (short i = 0; i < t->count; i++)
      if (t->event[i].selected) out.push_back(t->event[i].e.name);
    return out;
  }
  // `local` is in window coordinates and is converted here. The click is stamped two ticks ahead,
  // and Drain has it handled before the caller looks at the selection.
  void ClickAt(WindowPtr w, Point local, EventModifiers mods = 0) {
    input->Click(Global(w, local), mods, TickCount() + 2, 1);
    Drain();
  }
  // Joining the values with one blank lets a test compare a whole onset as a single string, such
  // as "250 after start of A".
  std::string Text(const std::string& path) {
    std::string out;
    for (const std::string& v : Values(path)) out += (out.empty() ? "" : " ") + v;
    return out;
  }
  // Builds a Pascal string, with the length in the first byte and no terminator, so `text` may
  // hold at most 255 characters. This changes the item's text alone; the script follows when
  // HandleInfoBox is called.
  void SetField(WindowPtr w, short item, const std::string& text) {
    Str255 p;
    p[0] = static_cast<unsigned char>(text.size());
    std::memcpy(p + 1, text.data(), text.size());
    SetDItemText(GetDialogFromWindow(w), item, p);
  }
  std::string Field(WindowPtr w, short item) {
    Str255 p;
    GetDItemText(GetDialogFromWindow(w), item, p);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
  }
  // Presses pop-up `item` showing `current` and lets go on `choice`, or,
  // with `subChoice`, on item `subChoice` of `choice`'s submenu.
  void ChoosePopUp(WindowPtr w, short item, short current, short choice, short subChoice = 0) {
    const Rect r = ItemRect(w, item);
    const Point at = Global(w, Point{static_cast<short>(r.top + 1), static_cast<short>(r.left + 1)});
    auto row = [&](short k) {
      // The pop-up opens with its current item over the box, so rows are counted from `current`.
      // With item 3 showing and item 2 wanted, the middle of the row is at.v + (2 - 3) * 16 + 8,
      // which is 8 above the anchor.
      return Point{static_cast<short>(at.v + (k - current) * kMenuItemHeight + kMenuItemHeight / 2),
                   static_cast<short>(at.h + 10)};
    };
    // The steps below carry rising times from this base, press first and release last at t + 7, so
    // that the menu sees them in order.
    const UInt32 t = TickCount() + 2;
    input->MouseDown(row(current), 0, t);
    input->MoveMouse(row(choice), t + 2);
    Point last = row(choice);
    if (subChoice) {
      // The submenu opens right of the menu, its first item level with the
      // hierarchical one.
      const Point inSub{last.v, static_cast<short>(at.h + (r.right - r.left) + 12)};
      // The pointer goes to the right end of the parent row first and crosses into the submenu
      // from there, staying level so that no other row is passed on the way.
      input->MoveMouse(Point{last.v, static_cast<short>(at.h + (r.right - r.left) - 8)}, t + 3);
      input->MoveMouse(inSub, t + 4);
      // Item 1 is level with the parent row, hence the minus one: item 3 lies 32 below it.
      last = Point{static_cast<short>(inSub.v + (subChoice - 1) * kMenuItemHeight), inSub.h};
      input->MoveMouse(last, t + 5);
    }
    input->MouseUp(last, t + 7);
    Drain();
  }
};

// The cases run on from one another: A alone, B added with Shift, A taken out with Command, then a
// plain click on C that replaces what was left. Reordering them changes the expected lists.
TEST_F(EventListTest, ClicksSelectAloneShiftAddsAndCommandRemoves) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  struct Case {
    const char* name;
    EventModifiers mods;
    std::vector<std::string> after;
  } cases[] = {
      {"A", 0, {"A"}},
      {"B", shiftKey, {"A", "B"}},
      {"A", cmdKey, {"B"}},
      {"C", 0, {"C"}},
  };
  for (const Case& c : cases) {
    ClickAt(w, Icon(c.name), c.mods);
    EXPECT_EQ(SelectedNames(), c.after) << c.name;
  }
}

TEST_F(EventListTest, ARubberBandSelectsWhatItTouches) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  struct Case {
    EventModifiers mods;
    std::vector<std::string> after;
  } cases[] = {{0, {"A", "B"}}, {shiftKey, {"A", "B", "C"}}};
  for (const Case& c : cases) {
    // C is selected before each band, which shows the difference: a plain band drops C, and one
    // with Shift keeps it.
    Select({"C"});
    DrawIconList(1, 1, w, 2, nullptr);
    const Point a = Icon("A"), b = Icon("B");
    // The band starts 60 to the right of A's middle, clear of the icon, since a press on an icon
    // drags it instead. It ends in B's icon, well above C at 80.
    const Point from{static_cast<short>(a.v - 4), static_cast<short>(a.h + 60)};
    const Point to{static_cast<short>(b.v + 2), static_cast<short>(b.h)};
    const UInt32 t = TickCount() + 2;
    input->MouseDown(Global(w, from), c.mods, t);
    input->MoveMouse(Global(w, to), t + 2);
    input->MouseUp(Global(w, to), t + 4);
    Drain();
    EXPECT_EQ(SelectedNames(), c.after);
  }
}

// A step goes below the lowest selected row or above the highest: from A and B down to C, from B
// and C up to A. With nothing selected, down takes the first row and up the last, and at either
// end the selection stays put.
TEST_F(EventListTest, ArrowKeysStepByRows) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  struct Case {
    std::vector<std::string> before;
    short direction;
    std::vector<std::string> after;
  } cases[] = {
      {{}, 1, {"A"}},       {{}, -1, {"C"}},     {{"A", "B"}, 1, {"C"}},
      {{"C"}, 1, {"C"}},    {{"B", "C"}, -1, {"A"}}, {{"A"}, -1, {"A"}},
  };
  for (const Case& c : cases) {
    Select(c.before);
    KeySelectItem(w, c.direction);
    EXPECT_EQ(SelectedNames(), c.after);
  }
}

TEST_F(EventListTest, APaletteDropGoesWhereTheMouseIsInTheScrolledList) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const Rect list = ItemRect(w, trl_IconList);
  input->MoveMouse(Global(w, Point{static_cast<short>(list.top + 40), static_cast<short>(list.left + 30)}),
                   TickCount() + 1);
  Drain();
  Win()->v_off = 20;
  Rect box{};
  const short before = Win()->count;
  // No position is passed in: the drop takes the place from the mouse moved above. It reports
  // success with 1 and fills `box` with the list's rectangle.
  EXPECT_EQ(DropEventInPalette(&box, w, 15, 1), 1);
  EXPECT_TRUE(EqualRect(&box, &list));
  Drain();
  TrialWindow* t = Win();
  ASSERT_EQ(t->count, before + 1);
  // The mouse is 40 below the top of the list, the list is scrolled by 20, and 11 is taken off: 40
  // + 20 - 11 = 49. The horizontal place is the mouse's distance from the left edge, unchanged.
  EXPECT_EQ(t->event[t->count - 1].position.v, 49);
  EXPECT_EQ(t->event[t->count - 1].position.h, 30);
}

TEST_F(EventListTest, TypedStartsAndDurationsAreStepsAndClampToThirtyTwoBits) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  Select({"B"});
  DrawIconList(1, 1, w, 2, nullptr);
  // The field holds the event's index plus one, so B at index 1 gives 2. The info box must be
  // showing B before its fields are typed into.
  ASSERT_EQ(Win()->infoBoxesShown, Index("B") + 1);
  struct Case {
    short item;
    const char* typed;
    const char* path;
    const char* stored;
  } cases[] = {
      {trl_StartField, "250", "B>>Onset", "250 after start of A"},
      {trl_StartField, "abc", "B>>Onset", "0 after start of A"},
      {trl_StartField, "99999999999", "B>>Onset", "2147483647 after start of A"},
      {trl_StartField, "-40", "B>>Onset", "0 after start of A"},
      {trl_DurationField, "1234", "B>>Duration", "1234"},
  };
  // Each pass ends with the edit redone, so the next case starts from the value just stored. Text
  // that is no number and negative numbers both give 0, and too large a number stops at
  // 2147483647.
  for (const Case& c : cases) {
    const std::string before = Saved();
    SetField(w, c.item, c.typed);
    HandleInfoBox(w, c.item);
    EXPECT_EQ(Text(c.path), c.stored) << c.typed;
    // A case that leaves the script as it was makes no step, so there would be nothing to undo.
    if (before == Saved()) continue;
    ASSERT_EQ(CanScriptUndo(w, nullptr), 1) << c.typed;
    TrialEdit(w, edit_Undo, 0);
    EXPECT_EQ(Saved(), before) << c.typed;
    TrialEdit(w, edit_Undo, 0);  // undoing the undo redoes
    EXPECT_EQ(Text(c.path), c.stored) << c.typed;
  }
}

TEST_F(EventListTest, TheLinkKindPopUpWritesNoneAndItsSubmenuSetsKindAndEvent) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  Select({"C"});
  DrawIconList(1, 1, w, 2, nullptr);
  ASSERT_TRUE(IsShownDItem(GetDialogFromWindow(w), trl_LinkKind));
  // From the end of B (kind 3) to the start of A through item 2's submenu.
  ChoosePopUp(w, trl_LinkKind, sr_EndOf, sr_StartOf, 1);
  // The offset 0 stays while both the anchor and the event change, the event being item 1 of the
  // submenu, A.
  EXPECT_EQ(Text("C>>Onset"), "0 after start of A");
  Drain();
  // The item now showing is read from the window, because the first choice changed it and
  // ChoosePopUp places its rows relative to it. Choosing none replaces the whole onset, time
  // included.
  ChoosePopUp(w, trl_LinkKind, Win()->event[Index("C")].curLinkStart, sr_None);
  EXPECT_EQ(Text("C>>Onset"), "NONE");
}

TEST_F(EventListTest, TheDurationItemShowsAnEllipsisOnlyWhileUp) {
  SetUpDuration();
  ASSERT_NE(durationMenu, nullptr);
  Str255 text;
  GetMenuItemText(durationMenu, d_input_mask, text);
  ASSERT_GT(text[0], 0);
  // The first byte is the length, so text[text[0]] is the last character; 0xC9 is the ellipsis in
  // Mac Roman. The check before this rules out an empty text, where the index would land on the
  // length byte.
  EXPECT_EQ(text[text[0]], 0xC9);
  const std::string shown(reinterpret_cast<const char*>(text + 1), text[0]);
  RestoreDuration();
  GetMenuItemText(durationMenu, d_input_mask, text);
  const std::string after(reinterpret_cast<const char*>(text + 1), text[0]);
  EXPECT_NE(after.back(), '\xC9');
  // The item's own text comes back whole, whatever its last character.
  EXPECT_EQ(shown.substr(0, shown.size() - 1), after.back() == ':' ? after.substr(0, after.size() - 1) : after);
}

}  // namespace

namespace {

TEST_F(EventListTest, DraggedIconsMoveTogetherInsideTheListOnly) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  Select({"A", "B"});
  DrawIconList(1, 1, w, 2, nullptr);
  const Rect list = ItemRect(w, trl_IconList);
  struct Case {
    const char* name;
    Point to;  // relative to A's icon, or absolute when outside
    bool outside;
    short dv, dh;
  } cases[] = {
      {"inside", Point{15, 3}, false, 15, 3},
      {"let go outside", Point{static_cast<short>(list.top + 10), static_cast<short>(list.right + 80)}, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Looked up again on each pass, as the first case moves the icon by 15 and 3.
    const Point a = Icon("A");
    const Point to = c.outside ? c.to : Point{static_cast<short>(a.v + c.to.v), static_cast<short>(a.h + c.to.h)};
    const Point before[2] = {Win()->event[Index("A")].position, Win()->event[Index("B")].position};
    const UInt32 t = TickCount() + 2;
    input->MouseDown(Global(w, a), 0, t);
    input->MoveMouse(Global(w, Point{static_cast<short>(a.v + 2), a.h}), t + 1);
    input->MoveMouse(Global(w, to), t + 2);
    input->MouseUp(Global(w, to), t + 4);
    Drain();
    const char* names[2] = {"A", "B"};
    for (int k = 0; k < 2; k++) {
      // B has to move by the same amount as A although the press was on A alone. Letting go beyond
      // the right edge of the list leaves both where they were.
      EXPECT_EQ(Win()->event[Index(names[k])].position.v - before[k].v, c.dv) << names[k];
      EXPECT_EQ(Win()->event[Index(names[k])].position.h - before[k].h, c.dh) << names[k];
    }
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"A", "B"}));
  }
}

TEST_F(EventListTest, AClickWithAPaletteEventTypeCreatesAnEventThereAndReturnsToTheArrow) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  TrialWindow* t = Win();
  ASSERT_NE(t->p, nullptr);
  t->p->palette_active = 15;
  t->p->use_special_cursor = 1;
  t->p->special_cursor_on = 1;
  const short before = t->count;
  const Rect list = ItemRect(w, trl_IconList);
  ClickAt(w, Point{static_cast<short>(list.top + 150), static_cast<short>(list.left + 20)});
  // Fetched again so that the checks do not lean on a pointer taken before the event was added.
  t = Win();
  ASSERT_EQ(t->count, before + 1);
  // The click's height in the list plus the scroll offset, less 11, the same rule as for a drop
  // from the palette.
  EXPECT_EQ(t->event[t->count - 1].position.v, 150 + t->v_off - 11);
  EXPECT_EQ(t->event[t->count - 1].position.h, 20);
  EXPECT_EQ(t->p->palette_active, 1);
}

}  // namespace

namespace {

// The second event's name is made of characters that AppendMenu reads as item formatting, such as
// "(", ";", "/", "<" and "!". It must reach the submenu unchanged and as one item.
TEST_F(EventListTest, TheEndOfSubmenuCopiesEventNamesLiterally) {
  OpenTrial({{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 500"}},
             {"B", {"EventType: Text", "EventName: \"(x;y/z<B!\"", "Onset: 0 after end of A", "Duration: 300"}}});
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  ASSERT_GE(Index("(x;y/z<B!"), 0);
  Select({"(x;y/z<B!"});
  DrawIconList(1, 1, w, 2, nullptr);
  std::vector<std::string> copied;
  LaterSteps later;
  // The copied menu exists only while the pop-up is up, so it is read by a step that falls between
  // the press and the release made by ChoosePopUp below.
  later.At(TickCount() + 4, [&] {
    MenuHandle copy = GetMenuHandle(kEventNameCopyMenuID);
    for (short k = 1; copy && k <= CountMenuItems(copy); k++) {
      Str255 text;
      GetMenuItemText(copy, k, text);
      copied.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
    }
  });
  // Chooses the item already showing, which is enough to hold the pop-up open for the step above.
  ChoosePopUp(w, trl_LinkKind, sr_EndOf, sr_EndOf);
  EXPECT_EQ(copied, (std::vector<std::string>{"A", "(x;y/z<B!"}));
  EXPECT_EQ(GetMenuHandle(kEventNameCopyMenuID), nullptr) << "the copy goes with the pop-up";
}

}  // namespace

namespace {

TEST_F(EventListTest, ArrowKeysScrollTheChosenRowIntoView) {
  OpenTrial(kThree);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  TrialWindow* t = Win();
  t->event[Index("C")].position.v = 600;
  // Moving C to 600 makes the contents taller than the list, and the scroll range has to be worked
  // out again before the bar can move.
  ResetScrollPositions(t);
  DrawIconList(1, 1, w, 2, nullptr);
  ASSERT_NE(t->vscroll, nullptr);
  const int top = GetControlValue(t->vscroll);
  const Rect list = ItemRect(w, trl_IconList);
  const int height = list.bottom - list.top;
  Select({"B"});
  KeySelectItem(w, 1);
  t = Win();
  ASSERT_EQ(SelectedNames(), std::vector<std::string>{"C"});
  const int row = t->event[Index("C")].position.v - t->minv;
  EXPECT_GT(GetControlValue(t->vscroll), top);
  // One unit of the scroll bar stands for 20 pixels, so value * 20 + height is the lowest visible
  // place, and it must reach 30 below the top of C's row.
  EXPECT_GE(GetControlValue(t->vscroll) * 20 + height, row + 30) << "C's row shows";
  KeySelectItem(w, -1);
  // Two steps up, from C through B to A, must bring the list back far enough to show the first
  // row.
  KeySelectItem(w, -1);
  t = Win();
  ASSERT_EQ(SelectedNames(), std::vector<std::string>{"A"});
  EXPECT_LE(GetControlValue(t->vscroll) * 20, t->event[Index("A")].position.v - t->minv + 11) << "A's row shows";
}

}  // namespace
