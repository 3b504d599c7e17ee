// Clicks on the time-lines as scripted mouse timelines: start, end and row
// drags with the time step, autoscroll past the edge, link mode, the link
// cutter and the divider; each drag leaves the screen as a fresh drawing
// and undoes as one step.
#include "builder_layout/trial/TimelineEditing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "TrialFixture.h"
#include "builder_core/codecs/TimingCodecs.h"
#include "builder_layout/trial/EventListBox.h"
#include "builder_layout/trial/TimelineDrawing.h"
#include "builder_layout/trial/TrialEvents.h"
#include "builder_layout/trial/TrialTiming.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/GoldenImage.h"
#include "platform/menus/Menu.h"
#include "platform/screen/Screen.h"

namespace {

using edit_test::Strings;
using Events = std::vector<std::pair<std::string, Strings>>;

// Tests work in window coordinates and turn them global only when handing them to the scripted
// mouse or reading the screen. With the default 300 pixels over 2000 ms, 30 pixels of mouse travel
// are 200 ms, the figure behind most expected values here.
class TimelineEditingTest : public TrialTest {
 protected:
  // Opens the window with its time-lines `width` pixels over 0 .. `span` ms.
  WindowPtr Shown(short width = 300, SInt32 span = 2000) {
    WindowPtr w = Open();
    if (!w) return nullptr;
    ShowWindow(w);
    SelectWindow(w);
    Drain();
    Rect port{};
    GetWindowPortBounds(w, &port);
    const Rect lines = ItemRect(w, trl_Timelines), list = ItemRect(w, trl_IconList);
    // List and time-lines share a fixed total, so the list gets what the wanted width leaves. With
    // a list of 200 and lines of 250, asking for 300 gives a list of 150.
    const short listWidth = static_cast<short>(list.right - list.left + (lines.right - lines.left) - width);
    // The window's own size is passed twice, unchanged, so only the split between list and
    // time-lines moves.
    ResizeTrial(w, port.right, port.bottom, port.right, port.bottom, listWidth, 1, 0);
    TrialWindow* t = Win();
    t->start_time = 0;
    t->end_time = t->view_time = span;
    // Every pixel-to-time figure in the tests rests on this width, so a resize that missed it is
    // reported here and not as a wrong onset later.
    EXPECT_EQ(t->time_width, width);
    DrawIconList(1, 1, w, 2, nullptr);
    return w;
  }
  Rect Area(WindowPtr w) {
    Rect a = ItemRect(w, trl_Timelines);
    InsetRect(&a, 1, 1);
    return a;
  }
  // The drawn bar of `name` in window coordinates.
  Rect Bar(WindowPtr w, const char* name) {
    const Rect a = Area(w);
    Rect bar{};
    // The last argument asks for the box used for hits, since the tests press the mouse inside it.
    GetTimelineBox(Win(), Index(name), &a, &bar, nullptr, 1);
    return bar;
  }
  // Presses at `from` (window coordinates), moves in steps to `to` a tick
  // apart, holds `hold` ticks there and lets go.
  void Drag(WindowPtr w, Point from, Point to, EventModifiers mods = 0, UInt32 hold = 0) {
    // The script starts two ticks ahead so that its first event isn't already in the past when it
    // is queued.
    const UInt32 t0 = TickCount() + 2;
    input->MouseDown(Global(w, from), mods, t0);
    for (int k = 1; k <= 3; k++) {
      // Multiplying before dividing by 3 makes the last step land exactly on `to`: 30 pixels go as
      // 10, 20, 30. The products are int, so far targets don't overflow a short on the way.
      const Point at{static_cast<short>(from.v + (to.v - from.v) * k / 3),
                     static_cast<short>(from.h + (to.h - from.h) * k / 3)};
      input->MoveMouse(Global(w, at), t0 + static_cast<UInt32>(k));
    }
    // The held moves take ticks t0 + 4 to t0 + 3 + hold, and the release follows one tick later.
    // The repeated moves keep time passing at the same spot, which autoscroll needs.
    for (UInt32 k = 1; k <= hold; k++) input->MoveMouse(Global(w, to), t0 + 3 + k);
    input->MouseUp(Global(w, to), t0 + 4 + hold);
    Drain();
  }
  // Reads the window's whole port row by row from one screen image, so two results compare equal
  // only if every pixel's colour does.
  std::vector<uint32_t> WindowPixels(WindowPtr w) {
    Rect port{};
    GetWindowPortBounds(w, &port);
    const Point tl = Global(w, Point{port.top, port.left}), br = Global(w, Point{port.bottom, port.right});
    const auto image = ReadScreenImage();
    std::vector<uint32_t> px;
    for (short v = tl.v; v < br.v; v++)
      for (short h = tl.h; h < br.h; h++) px.push_back(image.At(h, v) & 0xFFFFFF);
    return px;
  }
  // The screen after the click equals a fresh drawing: no outline is left.
  void ExpectNoOutlineLeft(WindowPtr w) {
    // The pixels must be taken before the redraw, which would paint over a leftover outline and
    // hide it.
    const std::vector<uint32_t> after = WindowPixels(w);
    DrawIconList(1, 1, w, 2, nullptr);
    EXPECT_TRUE(after == WindowPixels(w)) << "an XOR outline stayed on the screen";
  }
  // The attribute's value as one text, tokens joined by spaces.
  std::string Text(const std::string& path) {
    // An attribute without values gives an empty text.
    std::string out;
    for (const std::string& v : Values(path)) out += (out.empty() ? "" : " ") + v;
    return out;
  }
  // Sets the palette's state directly instead of clicking it: 1 is the arrow, 2 the link tool and
  // 3 the cutter in these tests. A failed assertion here leaves only this helper, and the calling
  // test goes on.
  void SetTool(short tool) {
    TrialWindow* t = Win();
    ASSERT_NE(t->p, nullptr);
    t->p->palette_active = tool;
    t->p->use_special_cursor = 1;
    t->p->special_cursor_on = 1;
  }
};

// A runs from 100 to 600 ms, B follows from 600 to 900, and C runs from 150 to 350. Both B and C
// count from A, so moving A or its end shifts them on the screen while their scripts must stay as
// they are.
const Events kAB = {{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 500"}},
                    {"B", {"EventType: Text", "Onset: 0 after end of A", "Duration: 300"}},
                    {"C", {"EventType: Text", "Onset: 50 after start of A", "Duration: 200"}}};

// The expected onset is the old one plus the mouse travel in ms: 30 pixels are 30 * 2000 / 300 =
// 200, and 100 + 200 = 300. Dragging 200 pixels left would give about -1233, which is held at 0.
// The row follows the mouse only with shift down.
TEST_F(TimelineEditingTest, StartDragsAddTheMovedTimeSnappedAndShiftMovesTheRow) {
  struct Case {
    const char* name;
    SInt32 step;
    short width;
    SInt32 span;
    short dh, dv;
    EventModifiers mods;
    const char* onset;
    short rowChange;
  } cases[] = {
      // 30 px at 300 px per 2000 ms is 200 ms.
      {"plain", 0, 300, 2000, 30, 0, 0, "300 after end of START", 0},
      // 13 px at 10 ms a pixel is 130, shown and stored as 150.
      {"step 50", 50, 300, 3000, 3, 0, 0, "150 after end of START", 0},
      {"shift down", 0, 300, 2000, 30, 12, shiftKey, "300 after end of START", 12},
      {"no shift: row stays", 0, 300, 2000, 30, 12, 0, "300 after end of START", 0},
      {"far left stops at 0", 0, 300, 2000, -200, 0, 0, "0 after end of START", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenTrial(kAB);
    // Set for each case, zero included, so the step of 50 doesn't carry over into the cases after
    // it.
    options.tempTimeStep = c.step;
    WindowPtr w = Shown(c.width, c.span);
    ASSERT_NE(w, nullptr);
    // The step case starts the bar at 0 ms and moves it 13 px.
    if (c.step) {
      TrialWindow* t = Win();
      // Writing the field alone changes only the event in memory; the entry is updated from it and
      // the list redrawn before the bar is measured, so the press lands on the bar at its new
      // place.
      t->event[Index("A")].e.start = 0;
      UpdateStartInEntry(t, Index("A"), 1);
      DrawIconList(1, 1, w, 2, nullptr);
    }
    // The step case always moves 13 pixels: 13 * 3000 / 300 is 130 ms from a start of 0, and the
    // nearest multiple of 50 is 150.
    const short dh = c.step ? 13 : c.dh;
    const Rect bar = Bar(w, "A");
    const short rowBefore = Win()->event[Index("A")].position.v;
    // Pressing near the left edge at the top takes hold of the start. A press in the lower right
    // corner would take the end instead.
    const Point from{static_cast<short>(bar.top + 1), static_cast<short>(bar.left + 3)};
    Drag(w, from, Point{static_cast<short>(from.v + c.dv), static_cast<short>(from.h + dh)}, c.mods);
    EXPECT_EQ(Text("A>>Onset"), c.onset);
    EXPECT_EQ(Win()->event[Index("A")].position.v - rowBefore, c.rowChange);
    // Events counting from A keep their own offsets.
    EXPECT_EQ(Text("B>>Onset"), "0 after end of A");
    EXPECT_EQ(Text("C>>Onset"), "50 after start of A");
    if (c.step) {
      // The field must show the snapped value too, not just the script. p[0] is the length byte,
      // so the text begins at p + 1.
      Str255 p;
      GetDItemText(GetDialogFromWindow(w), trl_StartField, p);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 1), p[0]), "150");
    }
    ExpectNoOutlineLeft(w);
    // The next case opens a trial of its own, so neither this undo step nor this window may
    // outlive the case.
    ClearScriptUndo();
    TrialClose(w);
  }
}

// 30 pixels add 200 ms to the 500. Only the duration may change: A's onset is fixed, and B's
// offset from A's end stays 0 although that end has moved. A single undo has to restore the whole
// saved text, so the drag can't have been split into several steps.
TEST_F(TimelineEditingTest, AnEndDragChangesTheLengthAndUndoesAsOneStep) {
  OpenTrial(kAB);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const std::string before = Saved();
  const Rect bar = Bar(w, "A");
  // Two pixels in from the lower right corner lies on the end handle.
  const Point from{static_cast<short>(bar.bottom - 2), static_cast<short>(bar.right - 2)};
  Drag(w, from, Point{from.v, static_cast<short>(from.h + 30)});
  EXPECT_EQ(Text("A>>Duration"), "700");
  EXPECT_EQ(Text("A>>Onset"), "100 after end of START");
  EXPECT_EQ(Text("B>>Onset"), "0 after end of A");
  ExpectNoOutlineLeft(w);
  TrialEdit(w, edit_Undo, 0);
  EXPECT_EQ(Saved(), before);
}

TEST_F(TimelineEditingTest, AutoscrollShiftsAQuarterSpanAtMostEveryNineTicksAndTheStartKeepsIt) {
  OpenTrial(kAB);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const Rect a = Area(w), bar = Bar(w, "A");
  const Point from{static_cast<short>(bar.top + 1), static_cast<short>(bar.left + 3)};
  // Twenty pixels beyond the right edge, so the window scrolls for as long as the button is held.
  const Point to{from.v, static_cast<short>(a.right + 20)};
  // 3 ticks to get there, 27 held past the edge.
  Drag(w, from, to, 0, 27);
  TrialWindow* t = Win();
  // One shift is a quarter of the 2000 ms span, so the window's start can only be a multiple of
  // 500.
  ASSERT_EQ(t->start_time % 500, 0);
  const SInt32 shifts = t->start_time / 500;
  // 27 held ticks at nine a shift make three, and a fourth fits if the first comes as soon as the
  // mouse is past the edge.
  EXPECT_GE(shifts, 3);
  EXPECT_LE(shifts, 4);
  const SInt32 moved = static_cast<SInt32>(static_cast<int64_t>(to.h - from.h) * 2000 / 300);
  // The time scrolled by counts as travel as well: after three shifts the onset is 100 plus the
  // mouse distance in ms plus 1500.
  EXPECT_EQ(Text("A>>Onset"), std::to_string(100 + moved + t->start_time) + " after end of START");
  ExpectNoOutlineLeft(w);
}

// The number in the onset is kept and only its reference changes. B starts at 100 ms, the same
// time as A, yet becomes 100 after A's start or end, so it moves on the time-line instead of being
// recalculated to stay put.
TEST_F(TimelineEditingTest, LinkModeLinksToTheHalfClickedAndReturnsToTheArrow) {
  struct Case {
    bool leftHalf;
    const char* onset;
  } cases[] = {{true, "100 after start of A"}, {false, "100 after end of A"}};
  for (const Case& c : cases) {
    OpenTrial({{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 1000"}},
               {"B", {"EventType: Text", "Onset: 100 after end of START", "Duration: 300"}}});
    WindowPtr w = Shown();
    ASSERT_NE(w, nullptr);
    // The selected event is the one that gets linked and the clicked bar is its new reference, so
    // B is selected before the tool is set.
    Select({"B"});
    DrawIconList(1, 1, w, 2, nullptr);
    ASSERT_EQ(Win()->infoBoxesShown, Index("B") + 1);
    SetTool(2);
    const Rect bar = Bar(w, "A");
    // A's 1000 ms are 150 pixels, so a quarter is 37: well inside either half and far from the
    // middle where the choice flips.
    const short quarter = static_cast<short>((bar.right - bar.left) / 4);
    const Point at{static_cast<short>(bar.top + 2),
                   static_cast<short>(c.leftHalf ? bar.left + quarter : bar.right - quarter)};
    input->Click(Global(w, at), 0, TickCount() + 2, 1);
    Drain();
    EXPECT_EQ(Text("B>>Onset"), c.onset);
    // The link tool serves for one link, after which the arrow is back and B is still selected.
    EXPECT_EQ(Win()->p->palette_active, 1);
    EXPECT_TRUE(Win()->event[Index("B")].selected);
    ClearScriptUndo();
    TrialClose(w);
  }
}

// A command-click on a bar switches to the link tool without dragging or linking. A click that
// meets no bar drops the tool again and leaves A's onset alone.
TEST_F(TimelineEditingTest, CommandClickEntersLinkModeAndEmptySpaceLeavesIt) {
  OpenTrial(kAB);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const Rect bar = Bar(w, "A");
  input->Click(Global(w, Point{static_cast<short>(bar.top + 1), static_cast<short>(bar.left + 3)}), cmdKey,
               TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(Win()->p->palette_active, 2);
  SetTool(2);
  const Rect a = Area(w);
  // 30 pixels from the right edge is around 1800 ms, far beyond B's end at 900, so no bar lies
  // under the click.
  input->Click(Global(w, Point{static_cast<short>(a.bottom - 3), static_cast<short>(a.right - 30)}), 0,
               TickCount() + 2, 1);
  Drain();
  EXPECT_EQ(Win()->p->palette_active, 1);
  EXPECT_EQ(Text("A>>Onset"), "100 after end of START");
}

TEST_F(TimelineEditingTest, TheCutterReleasedOnTheLinkLineCountsFromTheTrialStart) {
  OpenTrial({{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 500"}},
             {"B", {"EventType: Text", "Onset: 100 after end of A", "Duration: 300"}}});
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  SetTool(3);
  // A point on B's link line, less the scissors' offset.
  RgnHandle pointer = NewRgn();
  // Only the region of B's link line is asked for; the null arguments skip the other outlines.
  MakeIconDragRgn(nullptr, nullptr, nullptr, nullptr, nullptr, pointer, Win(), Index("B"), 0, 0, 0);
  Rect box{};
  box = (**pointer).rgnBBox;
  Point on{};
  bool found = false;
  // The bounding box also holds pixels off the line, so it is searched row by row for the first
  // one really in the region.
  for (short v = box.top; v < box.bottom && !found; v++)
    for (short h = box.left; h < box.right && !found; h++)
      if (PtInRgn(Point{v, h}, pointer)) {
        on = Point{v, h};
        found = true;
      }
  DisposeRgn(pointer);
  ASSERT_TRUE(found);
  // The cutter cuts 4 pixels below and to the right of the mouse, so the press goes that much up
  // and left of the line.
  const Point press{static_cast<short>(on.v - 4), static_cast<short>(on.h - 4)};
  // Released away from the line nothing is cut.
  Drag(w, press, Point{static_cast<short>(press.v + 40), press.h});
  EXPECT_EQ(Text("B>>Onset"), "100 after end of A");
  // The tool is set afresh so that the second try doesn't depend on what the first one left
  // active.
  SetTool(3);
  input->Click(Global(w, press), 0, TickCount() + 2, 1);
  Drain();
  // As with linking, the 100 stays and only the reference changes, so B goes from 700 ms to 100.
  EXPECT_EQ(Text("B>>Onset"), "100 after end of START");
}

TEST_F(TimelineEditingTest, TheDividerKeepsAPixelOfTimeLineAndIgnoresAReleaseLeftOfTheList) {
  OpenTrial(kAB);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const Rect lines = ItemRect(w, trl_Timelines), list = ItemRect(w, trl_IconList);
  // One pixel inside the time-lines' left edge is where the divider can be gripped.
  const Point grip{static_cast<short>(lines.top + 40), static_cast<short>(lines.left + 1)};
  Drag(w, grip, Point{grip.v, static_cast<short>(list.left - 10)});
  // A release left of the list is ignored altogether, not cut down to the smallest width.
  EXPECT_EQ(ItemRect(w, trl_IconList).right - ItemRect(w, trl_IconList).left, list.right - list.left);
  Drag(w, grip, Point{grip.v, static_cast<short>(list.left + 40)});
  EXPECT_EQ(ItemRect(w, trl_IconList).right - ItemRect(w, trl_IconList).left, 40);
  // The divider has moved with the last drag, so its place is read again before the next grip.
  const Rect moved = ItemRect(w, trl_Timelines);
  // Far beyond the window, yet small enough to stay within a short after the change to global
  // coordinates.
  Drag(w, Point{grip.v, static_cast<short>(moved.left + 1)}, Point{grip.v, 20000});
  EXPECT_EQ(Win()->time_width, 1);
  // With at least one pixel left, the scale stays above zero.
  EXPECT_GT(TimelineScale(Win()), 0.0);
}

}  // namespace

namespace {

// The mode is entered by a real command-click and not through SetTool, so the picture shows what
// the click itself leaves in the palette.
TEST_F(TimelineEditingTest, LinkModeShowsTheLinkToolInTheStrip) {
  OpenTrial(kAB);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  Select({"B"});
  const Rect bar = Bar(w, "B");
  input->Click(Global(w, Point{static_cast<short>(bar.top + 1), static_cast<short>(bar.left + 3)}), cmdKey,
               TickCount() + 2, 1);
  Drain();
  ASSERT_EQ(Win()->p->palette_active, 2);
  // Draws the dialog's items once more, so the picture doesn't depend on which parts the click
  // happened to repaint.
  DrawDialog(GetDialogFromWindow(w));
  ExpectGoldenWindow(w, MENTOVA_TEST_FIXTURES, "trial-window-link-mode.png");
}

}  // namespace

namespace {

// A seeded random run of drags, links, cuts and typed values with undos:
// each change is one step, its undo gives the text before it byte for
// byte and undoing the undo the text after it.
class TimelineUndoTest : public TimelineEditingTest {
 protected:
  // `before` and `after` hold the texts around the latest step, and `undone` tells which of them
  // the script shows now. An action that changes nothing must leave that pair valid, as the next
  // undo is still checked against it.
  void Run(unsigned seed) {
    OpenTrial({{"A", {"EventType: Text", "Onset: 100 after end of START", "Duration: 500"}},
               {"B", {"EventType: Text", "Onset: 0 after end of A", "Duration: 300"}},
               {"C", {"EventType: Text", "Onset: 50 after start of B", "Duration: 200"}}});
    WindowPtr w = Shown();
    ASSERT_NE(w, nullptr);
    // The standard fixes this generator's output, and plain remainders are used instead of library
    // distributions, whose results may differ, so a seed gives the same run everywhere.
    std::mt19937 rng(seed);
    const char* names[] = {"A", "B", "C"};
    std::string before, after;
    bool hasStep = false, undone = false;
    int steps = 0, undos = 0;
    for (int step = 0; step < 30; step++) {
      const std::string start = Saved();
      const char* name = names[rng() % 3];
      // 0 to 4 are edits and 5 is the undo.
      const int action = static_cast<int>(rng() % 6);
      bool undoAction = false;
      switch (action) {
        case 0: {  // start drag, sometimes with the row
          const Rect bar = Bar(w, name);
          const Point from{static_cast<short>(bar.top + 1), static_cast<short>(bar.left + 3)};
          // Gives -30 to 30 pixels. The cast to int comes before the subtraction, which would wrap
          // around in unsigned arithmetic.
          const short dh = static_cast<short>(static_cast<int>(rng() % 61) - 30);
          const bool shift = rng() % 2;
          Drag(w, from, Point{static_cast<short>(from.v + (shift ? 12 : 0)), static_cast<short>(from.h + dh)},
               shift ? shiftKey : 0);
          break;
        }
        case 1: {  // end drag
          const Rect bar = Bar(w, name);
          const Point from{static_cast<short>(bar.bottom - 2), static_cast<short>(bar.right - 2)};
          // From 10 pixels shorter to 30 longer.
          Drag(w, from, Point{from.v, static_cast<short>(from.h + static_cast<int>(rng() % 41) - 10)});
          break;
        }
        case 2: {  // typed start or duration
          // The fields belong to the selected event, so it is selected and drawn before anything
          // is typed into them.
          Select({name});
          DrawIconList(1, 1, w, 2, nullptr);
          const short item = rng() % 2 ? trl_StartField : trl_DurationField;
          const std::string typed = std::to_string(rng() % 900);
          Str255 p;
          p[0] = static_cast<unsigned char>(typed.size());
          std::memcpy(p + 1, typed.data(), typed.size());
          SetDItemText(GetDialogFromWindow(w), item, p);
          // Setting the text is not typing, so the handler that takes over a field's value is
          // called by hand.
          HandleInfoBox(w, item);
          break;
        }
        case 3: {  // link mode onto another event's half
          const char* other = names[rng() % 3];
          // An event can't be its own reference. `continue` goes on with the next round of the
          // loop, past the undo checks below.
          if (std::string(other) == name) continue;
          Select({name});
          DrawIconList(1, 1, w, 2, nullptr);
          SetTool(2);
          const Rect bar = Bar(w, other);
          // Two pixels in from either end picks the half, and with it the start or the end as the
          // reference.
          const short h = static_cast<short>(rng() % 2 ? bar.left + 2 : bar.right - 2);
          input->Click(Global(w, Point{static_cast<short>(bar.top + 2), h}), 0, TickCount() + 2, 1);
          Drain();
          break;
        }
        case 4: {  // cut a link
          RgnHandle pointer = NewRgn();
          MakeIconDragRgn(nullptr, nullptr, nullptr, nullptr, nullptr, pointer, Win(), Index(name), 0, 0, 0);
          const Rect box = (**pointer).rgnBBox;
          Point on{};
          bool found = false;
          for (short v = box.top; v < box.bottom && !found; v++)
            for (short h = box.left; h < box.right && !found; h++)
              if (PtInRgn(Point{v, h}, pointer)) {
                on = Point{v, h};
                found = true;
              }
          DisposeRgn(pointer);
          // An event with no link line leaves nothing to click on. The region is already disposed
          // of at this point.
          if (!found) continue;
          SetTool(3);
          input->Click(Global(w, Point{static_cast<short>(on.v - 4), static_cast<short>(on.h - 4)}), 0,
                       TickCount() + 2, 1);
          Drain();
          break;
        }
        default:
          // Until a first step exists there is nothing to undo and no text to compare with.
          if (!hasStep) continue;
          TrialEdit(w, edit_Undo, 0);
          undoAction = true;
          break;
      }
      // A link or cut that didn't take could leave its tool active, and the next drag would then
      // be read as a click with that tool.
      if (TrialWindow* t = Win(); t && t->p) t->p->palette_active = 1;
      // Runs before the text is read, so that anything it still writes counts as part of this
      // action.
      TrialBackground(w);
      const std::string now = Saved();
      if (undoAction) {
        // Undo works as a toggle: the first gives `before`, a second in a row gives `after`, and
        // so on until a new edit starts a new pair.
        EXPECT_EQ(now, undone ? after : before) << (undone ? "redo" : "undo") << " at step " << step;
        undone = !undone;
        undos++;
      } else if (now != start) {
        // Reached only if the text has changed. A drag of 0 pixels or a link that is refused makes
        // no step and is not counted.
        before = start;
        after = now;
        hasStep = true;
        undone = false;
        steps++;
        EXPECT_EQ(CanScriptUndo(w, nullptr), 1) << "action " << action << " made no step";
      }
    }
    // Skipped rounds and edits without effect could leave a seed with almost nothing tested, so a
    // least number of steps and undos is required.
    EXPECT_GE(steps, 8) << "too few changes to mean anything";
    EXPECT_GE(undos, 3);
  }
};

TEST_F(TimelineUndoTest, EveryEditUndoesAndRedoesToItsTextsSeed5) { Run(5); }
TEST_F(TimelineUndoTest, EveryEditUndoesAndRedoesToItsTextsSeed17) { Run(17); }

}  // namespace

namespace {

// With option held, the press must open the menu in place of a drag, so the onset is checked along
// with the chosen kind.
TEST_F(TimelineEditingTest, OptionClickOnABarPopsUpTheDurationKindsAtTheMouse) {
  OpenTrial(kAB);
  WindowPtr w = Shown();
  ASSERT_NE(w, nullptr);
  const Rect bar = Bar(w, "A");
  const Point at = Global(w, Point{static_cast<short>(bar.top + 1), static_cast<short>(bar.left + 10)});
  // The menu opens with item 1 (milliseconds) 4 pixels above the mouse;
  // item 2 (trial end) is the next row.
  const Point second{static_cast<short>(at.v - 4 + 16 + 8), static_cast<short>(at.h + 10)};
  const UInt32 t = TickCount() + 2;
  input->MouseDown(at, optionKey, t);
  input->MoveMouse(second, t + 2);
  input->MouseUp(second, t + 4);
  Drain();
  TrialBackground(w);
  EXPECT_EQ(Win()->event[Index("A")].e.durationType, d_trial_end);
  EXPECT_EQ(Text("A>>Onset"), "100 after end of START") << "no drag";
  Str255 item;
  GetMenuItemText(durationMenu, d_input_mask, item);
  // The length byte also indexes the last character, and 0xC9 is the ellipsis in Mac Roman. The
  // menu is shared, so a mark added for the pop-up must not stay in it.
  EXPECT_NE(item[item[0]], 0xC9) << "the ellipsis is taken back";
}

}  // namespace
