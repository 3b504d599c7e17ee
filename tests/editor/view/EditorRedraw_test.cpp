// What edits leave on the screen: after each change the window shows the
// same pixels as a full redraw of it, and scrolling moves finished pixels.
#include <algorithm>
#include <functional>

#include "editor/EditorTestSupport.h"

namespace {

// Compares what an edit leaves on the screen with a full redraw of the same window. Each step
// edits, reads the pixels, then redraws everything and reads them again. The steps share one
// window and run in order, each starting from the text and the finished pixels of the one before.
class EditorRedrawTest : public EditorTest {
 protected:
  static std::vector<uint32_t> Pixels(WindowPtr w) {
    FlushScreenRegion(nullptr);
    Rect r;
    GetWindowBounds(w, kWindowContentRgn, &r);
    const ScreenImage screen = ReadScreenImage();
    std::vector<uint32_t> out;
    // The 15 pixels at the right and bottom edges are left out, so differences there do not count.
    for (int v = r.top; v < r.bottom - 15; ++v)
      for (int h = r.left; h < r.right - 15; ++h) out.push_back(screen.At(h, v));
    return out;
  }
  static std::vector<uint32_t> Redrawn(WindowPtr w) {
    SetPort(w);
    // The whole port is marked as invalid because drawing between BeginUpdate and EndUpdate is
    // limited to the invalid area.
    InvalRect(&w->portRect);
    BeginUpdate(w);
    UpdateEditor(w);
    EndUpdate(w);
    return Pixels(w);
  }
};

TEST_F(EditorRedrawTest, EveryEditLeavesThePixelsOfAFullRedraw) {
  WindowPtr w = Untitled();
  ASSERT_NE(w, nullptr);
  SizeWindow(w, 300, 26 + 17 + 8 * 12, true);
  ResetItemsAfterResize(w, 0, 0);
  SetText(w, "first\4line\rsecond\rthird\r");
  Redrawn(w);
  MTEActivate(EditorText(w));
  struct Step {
    const char* what;
    std::function<void()> edit;
  };
  const Step steps[] = {
      {"a letter before a tab byte", [&] { Select(w, 2, 2), Key(w, 'X'); }},
      {"a line end", [&] { Select(w, 4, 4), Key(w, '\r'); }},
      {"a backspace over a line end", [&] { Select(w, 5, 5), Key(w, '\b'); }},
      {"a paste of lines",
       [&] {
         ZeroScrap();
         PutScrap(9, 'TEXT', "p\tq\rr\rs\r");
         Select(w, 0, 0);
         MyTEPaste(w);
       }},
      {"a kill", [&] { Select(w, 0, 0), Code(w, kKeyK, controlKey); }},
      {"typing below the view",
       [&] { Select(w, MTELength(EditorText(w)), MTELength(EditorText(w))), Type(w, "\r\r\r\r\r\rzz"); }},
      {"undo", [&] { DoUndo(); }},
      {"page down", [&] { Code(w, kKeyPageDown); }},
  };
  for (const Step& step : steps) {
    step.edit();
    // Read before Redrawn, which paints over whatever the edit left wrong.
    const std::vector<uint32_t> shown = Pixels(w);
    // The last pixel serves as the background colour. Without this count, a blank window would
    // pass by matching a blank redraw.
    const auto inked = std::count_if(shown.begin(), shown.end(), [&](uint32_t p) { return p != shown.back(); });
    EXPECT_GT(inked, 100) << step.what << ": text shows";
    EXPECT_TRUE(shown == Redrawn(w)) << step.what;
  }
}

}  // namespace
