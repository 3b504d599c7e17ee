// Inline style markers: the text left behind, the faces of its runs,
// at signs that are no markers, and nothing drawn meanwhile.
#include "runtime/experiment/DocumentStyles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ScreenTestSupport.h"

namespace {

// Runs marked-up text through DocumentStyles in a styled edit record made over an open experiment
// window. Styled builds the record, Text reads back what is left, and FaceAt reads the face at an
// offset of that remaining text, so offsets count after the markers are gone. Each record belongs
// to the test that made it and is disposed there.
class DocumentStylesTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    FakeSource none;
    Open(none);
  }

  TEHandle Styled(const std::string& text) {
    const Rect r{100, 100, 300, 500};
    TEHandle te = TEStyleNew(&r, &r);
    TESetText(text.data(), static_cast<int32_t>(text.size()), te);
    return te;
  }
  static std::string Text(TEHandle te) { return std::string(*(**te).hText, static_cast<size_t>((**te).teLength)); }
  static Style FaceAt(TEHandle te, SInt16 offset) {
    TextStyle st;
    SInt16 lineHeight = 0, ascent = 0;
    TEGetStyle(offset, &st, &lineHeight, &ascent, te);
    return st.tsFace;
  }
};

TEST_F(DocumentStylesTest, MarkersStyleTheirTextAndDisappear) {
  struct Case {
    const char* text;
    const char* left;
    std::vector<std::pair<SInt16, Style>> faces;  // offset, face
  };
  // In "a@bb@b@e@x@" the first @b opens bold; the second finds bold already on and stays as text,
  // @e closes, and @x and the last @ stay. "ab@b@x@" remains, bold from offset 1 up to 4. A marker
  // that is never closed disappears without styling anything.
  const Case cases[] = {
      {"@bword@e @iother@e", "word other", {{0, bold}, {3, bold}, {4, normal}, {5, italic}, {9, italic}}},
      {"@b@iword@e", "word", {{0, Style(bold | italic)}, {3, Style(bold | italic)}}},
      {"@iab@bcd@e!", "abcd!", {{0, italic}, {2, Style(bold | italic)}, {4, normal}}},
      {"@bopen only", "open only", {{0, normal}, {8, normal}}},
      {"@x", "@x", {}},
      {"a@bb@b@e@x@", "ab@b@x@", {{0, normal}, {1, bold}, {3, bold}, {4, normal}}},
      {"@e@i@i@e", "@e@i", {{0, normal}, {2, italic}}},
  };
  for (const Case& c : cases) {
    TEHandle te = Styled(c.text);
    DocumentStyles(te);
    EXPECT_EQ(Text(te), c.left) << c.text;
    for (const auto& [offset, face] : c.faces) EXPECT_EQ(FaceAt(te, offset), face) << c.text << " at " << offset;
    TEDispose(te);
  }
}

TEST_F(DocumentStylesTest, NothingIsDrawnAndTheClipComesBack) {
  TEHandle te = Styled("@bBold@e and plain");
  // The text is drawn with its markers first, so any redraw by DocumentStyles, which removes them,
  // would change the pixels compared below.
  TEUpdate(&(**te).viewRect, te);
  FlushScreenRegion(nullptr);
  const ScreenImage before = ReadScreenImage();
  RgnHandle clip = NewRgn(), after = NewRgn();
  GetClip(clip);
  DocumentStyles(te);
  GetClip(after);
  EXPECT_EQ(ReadScreenImage().pixels, before.pixels);
  EXPECT_TRUE(EqualRgn(clip, after));
  DisposeRgn(clip);
  DisposeRgn(after);
  TEDispose(te);
}

}  // namespace
