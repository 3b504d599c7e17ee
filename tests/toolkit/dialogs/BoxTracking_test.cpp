// Box tracking: the action follows the mouse in and out of the box, a
// release inside answers 1 after the box showed at least 4 ticks, and the
// inverting action leaves the box as it found it.
#include "toolkit/dialogs/BoxTracking.h"

#include "DialogsTestSupport.h"

namespace {

std::vector<short> g_calls;
intptr_t g_data = 0;
void Record(const Rect*, intptr_t data, short on) {
  g_calls.push_back(on);
  g_data = data;
}

class BoxTracking : public ToolkitDialogTest {
 protected:
  void SetUp() override {
    ToolkitDialogTest::SetUp();
    ItemList items;
    items.Add(userItem, box);
    d = Dialog(items);
    ASSERT_NE(d, nullptr);
    g_calls.clear();
  }

  // A press inside the box now and the given path, each step (offset from
  // now in ticks, local point); the release comes at the last step's place.
  void Script(std::initializer_list<std::pair<UInt32, Point>> path, UInt32 releaseAt) {
    const UInt32 t = TickCount();
    input_.MouseDown(Global(inside), 0, t);
    Point last = inside;
    for (const auto& [at, where] : path) {
      input_.MoveMouse(Global(where), t + at);
      last = where;
    }
    input_.MouseUp(Global(last), t + releaseAt);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  }

  const Rect box{50, 50, 90, 90};
  const Point inside{70, 70};
  const Point outside{70, 150};
  DialogPtr d = nullptr;
};

TEST_F(BoxTracking, ReleasedInsideAnswers1AfterAtLeastFourTicks) {
  const struct {
    const char* what;
    UInt32 releaseAt;
    UInt32 shown;
  } cases[] = {{"a quick click still shows", 1, kTrackedClickTicks}, {"a long press is not held", 10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_calls.clear();
    const UInt32 start = TickCount();
    Script({}, c.releaseAt);
    EXPECT_EQ(TrackActionBox(&box, Record, 77), 1);
    EXPECT_EQ(TickCount() - start, c.shown);
    EXPECT_EQ(g_calls, (std::vector<short>{1, 0})) << "the last call is with 0";
    EXPECT_EQ(g_data, 77);
    FlushEvents(everyEvent, 0);
  }
}

TEST_F(BoxTracking, ReleasedOutsideAnswers0AndCalls0OnlyOnLeaving) {
  Script({{2, outside}}, 4);
  EXPECT_EQ(TrackActionBox(&box, Record, 0), 0);
  EXPECT_EQ(g_calls, (std::vector<short>{1, 0}));
  FlushEvents(everyEvent, 0);

  g_calls.clear();
  Script({{2, outside}, {4, inside}, {6, outside}}, 8);
  EXPECT_EQ(TrackActionBox(&box, Record, 0), 0);
  EXPECT_EQ(g_calls, (std::vector<short>{1, 0, 1, 0})) << "one call per crossing, none at the release";
}

TEST_F(BoxTracking, AReleaseOutsideBeforeTheFirstLookAnswers0) {
  const UInt32 t = TickCount();
  input_.MouseDown(Global(inside), 0, t);
  input_.MouseUp(Global(outside), t);
  EventRecord e;
  ASSERT_TRUE(GetNextEvent(mDownMask, &e));
  ASSERT_FALSE(StillDown());
  EXPECT_EQ(TrackActionBox(&box, Record, 0), 0);
  EXPECT_EQ(g_calls, (std::vector<short>{1, 0}));
}

TEST_F(BoxTracking, InvertingBoxEndsAsItBegan) {
  EraseRect(&box);
  const ScreenImage before = Snapshot();
  Script({{2, outside}, {4, inside}}, 6);
  EXPECT_EQ(TrackInvertingBox(&box), 1);
  const ScreenImage after = Snapshot();
  EXPECT_EQ(after.pixels, before.pixels);
}

TEST_F(BoxTracking, TrackedIconDrawsInsideItsBoxOnly) {
  // A family that is not there erases the box; nothing outside is touched
  // and the redraw bracket is closed again.
  Rect around = box;
  InsetRect(&around, -10, -10);
  PaintRect(&around);
  DrawTrackedIcon(&box, 0x7FFF, 1);
  const ScreenImage img = Snapshot();
  EXPECT_EQ(At(img, static_cast<short>(box.left + 5), static_cast<short>(box.top + 5)), 0xFFFFFFu);
  EXPECT_EQ(At(img, static_cast<short>(box.left - 5), static_cast<short>(box.top + 5)), 0u);
  EXPECT_EQ(g_RgnIndex, 0);
  EXPECT_TRUE(TrackActionBox(nullptr, DrawTrackedIcon, 0) == 0) << "no box, nothing tracked";
}

}  // namespace
