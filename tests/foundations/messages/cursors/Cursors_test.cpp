// The watch cursor's nesting, its pause around dialogs, its frames, and
// the remembered cursor.
#include "foundations/messages/Cursors.h"

#include <cstring>

#include "foundations/messages/messages/AppFixture.h"
#include "platform/windows/SystemCursors.h"

namespace {

bool SameImage(const Cursor& a, const Cursor& b) {
  return std::memcmp(a.data, b.data, sizeof a.data) == 0 && std::memcmp(a.mask, b.mask, sizeof a.mask) == 0;
}

Cursor Frame(short i) {
  Cursor c{};
  Handle h = GetResource('CURS', static_cast<short>(kWatchFrameFirstID + i));
  EXPECT_NE(h, nullptr);
  if (h) CursorFromBytes(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(GetHandleSize(h)), &c);
  return c;
}

// The watch frame the cursor shows, or -1 when it shows none of them.
short FrameShown() {
  for (short i = 0; i < 8; ++i)
    if (SameImage(GetCursorState().cursor, Frame(i))) return i;
  return -1;
}

class Cursors : public AppFixture {
 protected:
  void TearDown() override {
    while (WatchCursorNesting() > 0) EndWatchCursor();
    MentovaInitCursor();
    AppFixture::TearDown();
  }
};

TEST_F(Cursors, PauseAndRestartKeepTheNesting) {
  for (int i = 0; i < 3; ++i) SetUpWatchCursor();
  Handle saved = PauseWatchCursor();
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(WatchCursorNesting(), 0);
  EXPECT_TRUE(SameImage(GetCursorState().cursor, ArrowCursor()));
  RestartWatchCursor(saved);
  EXPECT_EQ(WatchCursorNesting(), 3);
  RestartWatchCursor(nullptr);  // nothing saved: nothing happens
  EXPECT_EQ(WatchCursorNesting(), 3);
}

TEST_F(Cursors, NestingsEndOneByOneOrAllByACancel) {
  SetUpWatchCursor();
  SetUpWatchCursor();
  EndWatchCursor();
  EXPECT_EQ(WatchCursorNesting(), 1);
  EndWatchCursor();
  EndWatchCursor();  // none on: nothing popped
  EXPECT_EQ(WatchCursorNesting(), 0);

  static bool below;
  below = false;
  PushCancelProc([](LogicalAddress) { below = true; }, nullptr);
  SetUpWatchCursor();
  SetUpWatchCursor();
  SetUpWatchCursor();
  DoCancelStack();
  EXPECT_EQ(WatchCursorNesting(), 0);
  EXPECT_TRUE(below);
}

TEST_F(Cursors, WatchStepsEveryThirtyTicksBackwardsWithControl) {
  SetUpWatchCursor();
  // The frame changes only at DoWatchCursor, and only after 30 ticks. The
  // frame number outlives a watch, so the animation goes on from wherever
  // an earlier watch left it.
  DoWatchCursor();
  EXPECT_EQ(FrameShown(), -1);
  clock_test::AdvanceTicks(30);
  DoWatchCursor();
  const short first = FrameShown();
  ASSERT_GE(first, 0);
  clock_test::AdvanceTicks(10);
  DoWatchCursor();
  EXPECT_EQ(FrameShown(), first);
  for (short f = 1; f < 8; ++f) {
    clock_test::AdvanceTicks(30);
    DoWatchCursor();
    EXPECT_EQ(FrameShown(), (first + f) % 8) << "frame " << f;
  }
  input->HoldKey(59);  // Control
  clock_test::AdvanceTicks(30);
  DoWatchCursor();  // the first frame again, then backwards
  EXPECT_EQ(FrameShown(), first);
  clock_test::AdvanceTicks(30);
  DoWatchCursor();
  EXPECT_EQ(FrameShown(), (first + 7) % 8);
  input->ReleaseKey(59);
}

TEST_F(Cursors, RestartPutsBackTheRememberedCursor) {
  const Cursor* cross = SystemCursor(crossCursor);
  ASSERT_NE(cross, nullptr);
  MentovaSetCursor(cross);
  Handle saved = PauseWatchCursor();
  EXPECT_TRUE(SameImage(GetCursorState().cursor, ArrowCursor()));
  RestartWatchCursor(saved);
  EXPECT_TRUE(SameImage(GetCursorState().cursor, *cross));

  // While a watch runs, the cursor is left to the watch.
  SetUpWatchCursor();
  saved = PauseWatchCursor();
  RestartWatchCursor(saved);
  EXPECT_TRUE(SameImage(GetCursorState().cursor, ArrowCursor()));
}

TEST_F(Cursors, PauseWithoutMemoryShowsTheArrowAndKeepsTheNesting) {
  SetUpWatchCursor();
  SetUpWatchCursor();
  memory_test::FailNthAllocation(1);
  Handle saved = PauseWatchCursor();
  memory_test::FailNthAllocation(0);
  EXPECT_EQ(saved, nullptr);
  EXPECT_TRUE(SameImage(GetCursorState().cursor, ArrowCursor()));
  // Its cancel procedures are still on the stack, so the nesting stays for
  // the EndWatchCursor calls that pop them.
  EXPECT_EQ(WatchCursorNesting(), 2);
}

TEST_F(Cursors, SystemModalBracketPausesTheWatch) {
  SetUpWatchCursor();
  static int started, ended;
  started = ended = 0;
  MsgPrintStartHook = [](short* result, char* header, short icon, char* text) -> short {
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(icon, 0);
    ++started;
    return 1;
  };
  MsgPrintEndHook = [](short*, char*, short, char*) -> short {
    ++ended;
    return 0;
  };
  StartSystemModal();
  EXPECT_EQ(WatchCursorNesting(), 0);
  EndSystemModal();
  EXPECT_EQ(WatchCursorNesting(), 1);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ended, 1);
}

}  // namespace
