// An editor window driven through the shell's event loop: it is
// activated, and keys typed and bound reach its text.
#include "editor/EditorTestSupport.h"
#include "shell/events/EventLoop.h"

namespace {

class EditorLoopTest : public EditorTest {
 protected:
  void Drain() {
    // Activate and update events are not queued: a few passes take them.
    for (int i = 0; i < 5 || (i < 30 && EventQueueLength() > 0); ++i) RealMainEvent(1, 0, 0);
  }
  static void Post(UInt8 code, char ch, EventModifiers mods = 0) {
    EventRecord e{};
    e.what = keyDown;
    e.message = (static_cast<UInt32>(code) << 8) | static_cast<unsigned char>(ch);
    e.modifiers = mods;
    PostEventRecord(e);
  }
};

TEST_F(EditorLoopTest, TheFrontEditorIsActivatedAndTakesTypedAndBoundKeys) {
  WindowPtr w = Untitled();
  ASSERT_NE(w, nullptr);
  Drain();
  EXPECT_TRUE(MTEGetActive(EditorText(w))) << "activated by the loop";
  Post(4, 'h');
  Post(34, 'i');
  Post(kKeyB, 2, controlKey);  // Control-B: back one
  Post(7, 'x');
  Drain();
  EXPECT_EQ(Text(w), "hxi");
  EXPECT_EQ(EditorOf(w)->fileDirty, 1);
  EXPECT_EQ(WindowProcs(w)->NeedTimeProc, EditorCursorPatrol);
}

}  // namespace
