// "ShowDoc": a file drawn into the window in the instructions font, one
// line step a line from the top at h 20, with its face markers; compared
// with the same characters drawn by hand.
#include "DocTestSupport.h"
#include "platform/graphics/text/TextDrawing.h"

namespace {

class ShowDocTest : public DocTest {
 protected:
  // The window's top area where the first lines stand.
  static Rect Top() { return Rect{0, 0, 60, 300}; }

  static void Wipe() {
    ::SetPort(ExperimentWindow.window);
    RGBColor white{65535, 65535, 65535};
    RGBBackColor(&white);
    const Rect r = Top();
    EraseRect(&r);
  }

  // Draws `pieces` (face, text) from h 20 on the baseline of line 1 as
  // "ShowDoc" should, and answers the pixels.
  std::vector<uint32_t> ByHand(const std::vector<std::pair<StyleParameter, std::string>>& pieces) {
    Wipe();
    const SInt16 step = SetFont(INSTRUCTIONS_FONT);
    MyRGBForeColor(&font_sets[LAST_FONT].forecolor);
    MoveTo(20, step);
    for (const auto& [face, text] : pieces) {
      TextFace(face);
      for (char c : text) DrawChar(static_cast<unsigned char>(c));
    }
    RefreshPort();
    return WindowPixels(Top());
  }

  std::vector<uint32_t> Shown(const std::string& content) {
    Wipe();
    Write("doc.txt", content);
    char name[] = "doc.txt";
    EXPECT_TRUE(Completes([&] { ShowDoc(name); }));
    return WindowPixels(Top());
  }
};

TEST_F(ShowDocTest, MarkersSwitchFacesAndOtherAtSignsAreDrawn) {
  struct Case {
    const char* content;
    std::vector<std::pair<StyleParameter, std::string>> drawn;
  };
  for (const Case& c : {Case{"@x", {{normal, "@x"}}}, Case{"@@bW", {{normal, "@"}, {bold, "W"}}},
                        Case{"A@iB@eC", {{normal, "A"}, {italic, "B"}, {normal, "C"}}},
                        Case{"A@rB", {{normal, "A"}, {bold, "B"}}}, Case{"Tail@", {{normal, "Tail@"}}}}) {
    const std::vector<uint32_t> want = ByHand(c.drawn);
    EXPECT_GT(CountNot(want, kWhite), 0);
    EXPECT_EQ(Shown(c.content), want) << c.content;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ShowDocTest, LinesStepDownFromTheTopWhateverTheirLineEnds) {
  const std::vector<uint32_t> cr = Shown("one\rtwo\r");
  ::SetPort(ExperimentWindow.window);
  const SInt16 step = SetFont(INSTRUCTIONS_FONT);
  // The first line's ink lies on the rows of line 1 only.
  const int width = Top().right;
  int firstRow = -1, lastRow = -1, firstCol = width;
  for (int v = 0; v < Top().bottom; ++v)
    for (int h = 0; h < width; ++h)
      if (cr[static_cast<size_t>(v * width + h)] != kWhite) {
        if (firstRow < 0) firstRow = v;
        lastRow = v;
        firstCol = std::min(firstCol, h);
      }
  EXPECT_GE(firstRow, 0);
  EXPECT_LT(firstRow, step) << "line 1's baseline is one step below 0";
  EXPECT_GE(lastRow, step) << "line 2 is one step further";
  EXPECT_LT(lastRow, 3 * step);
  EXPECT_GE(firstCol, 20);
  EXPECT_LT(firstCol, 24);
  EXPECT_EQ(Shown("one\ntwo\n"), cr);
  EXPECT_EQ(Shown("one\r\ntwo\r\n"), cr);
  EXPECT_EQ(ExperimentWindow.defaultColor, font_sets[LAST_FONT].forecolor);
}

TEST_F(ShowDocTest, AFileThatDoesNotOpenIsReported) {
  for (auto [name, shown] : {std::pair<std::string, std::string>{"nowhere.txt", "nowhere.txt"}, {"", "NULL"}}) {
    messages.clear();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    Completes([&] { ShowDoc(buffer.data()); });
    ASSERT_EQ(messages.count(), 1u) << name;
    EXPECT_EQ(messages.last().text, "Error opening ShowDoc file \"" + shown + "\". {SCR26}");
  }
}

}  // namespace
