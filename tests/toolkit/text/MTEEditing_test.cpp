// Editing in the text engine: backspace, typing and replacing in CR-only
// mode (the line table stays that of a full layout and only the caret's
// band is drawn), edits that add or remove a CR (the whole view drawn) or
// run with wrapping on (the lines they reach laid out and drawn again),
// the line table against a whole layout over seeded edits, insertions
// taken from the text itself, and removals of more than 32,767 bytes.
#include <random>

#include "TextEngineTestSupport.h"

namespace {

class MTEEditingTest : public TextEngineTest {
 protected:
  static constexpr RGBColor kRed{0xFFFF, 0, 0};
  // Paints the rectangle red, which no drawing of the engine leaves.
  static void PaintRed(const Rect& r) {
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&kRed);
    PaintRect(&r);
    RGBForeColor(&saved);
  }
  static int RedPixels(const Rect& r) {
    int n = 0;
    for (uint32_t p : Pixels(r))
      if ((p & 0xFFFFFF) == 0xFF0000) ++n;
    return n;
  }
  // An edit on a record whose table must stay that of a full layout.
  static void ExpectLinesAsRelaid(MTEHandle h) {
    const std::vector<int32_t> kept = Starts(h);
    EXPECT_EQ(kept, Relaid(h));
  }
};

TEST_F(MTEEditingTest, BackspaceDeletesTheByteBeforeTheCaretOrJustTheRange) {
  struct Case {
    int32_t start, end;
    const char* text;
    int32_t caret;
  } cases[] = {
      {0, 0, "hello", 0},  // at the start nothing changes
      {3, 3, "helo", 2},
      {1, 4, "ho", 1},     // a range goes, nothing before it
      {5, 5, "hell", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MTEHandle h = Make("hello", true, kTall, kTall);
    MTESetSelect(c.start, c.end, h);
    MTEKey(8, h);
    EXPECT_EQ(Text(h), c.text);
    EXPECT_EQ(MTESelStart(h), c.caret);
    EXPECT_EQ(MTESelEnd(h), c.caret);
    MTEDispose(h);
  }
  MTEHandle h = Make("abc", true, kTall, kTall);
  MTESetSelect(1, 1, h);
  MTEDelete(h);
  EXPECT_EQ(Text(h), "abc") << "deleting a caret removes nothing";
}

TEST_F(MTEEditingTest, CROnlyTypingRedrawsOnlyTheCaretsBand) {
  MTEHandle h = Make("alpha\rbeta\rgamma\rdelta\r", true, kTall, kTall);
  MTESetSelect(8, 8, h);  // "be|ta"
  MTEUpdate(&kTall, h);
  const Rect band{static_cast<int16_t>(kTall.top + kLineHeight), kTall.left,
                  static_cast<int16_t>(kTall.top + 2 * kLineHeight), kTall.right};
  const std::vector<uint32_t> before = Snapshot(kTall);
  for (char c : std::string("xy z")) MTEKey(c, h);
  MTEKey(8, h);
  EXPECT_EQ(Text(h), "alpha\rbexy ta\rgamma\rdelta\r");
  const std::vector<uint32_t> after = Snapshot(kTall);
  const std::vector<int> rows = ChangedRows(before, after, kTall);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), band.top);
  EXPECT_LT(rows.back(), band.bottom);
  ExpectLinesAsRelaid(h);

  // The band as drawn is what a full redraw gives.
  MTEUpdate(&kTall, h);
  EXPECT_EQ(Snapshot(kTall), after);

  // Nothing outside the band was drawn: the band of the selected line,
  // which starts at the text's left (3 pixels into the view).
  PaintRed(kTall);
  MTEKey('q', h);
  const int width = kTall.right - kTall.left;
  EXPECT_EQ(RedPixels(kTall), width * (kTall.bottom - kTall.top) - kLineHeight * (width - 3));
}

TEST_F(MTEEditingTest, CROnlyEditsKeepTheLineTableOfAFullLayout) {
  std::mt19937 random(121);
  const char letters[] = "abc xyz";
  MTEHandle h = Make("one\rtwo\r\rthree four\rfive", true, kTall, kTall);
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const int32_t length = MTELength(h);
    const int32_t a = static_cast<int32_t>(random() % static_cast<uint32_t>(length + 1));
    const int32_t b = random() % 4 == 0 ? a + static_cast<int32_t>(random() % 4) : a;
    MTESetSelect(a, b, h);
    switch (random() % 5) {
      case 0:
        MTEKey(8, h);
        break;
      case 1: {
        const std::string piece(1 + random() % 5, letters[random() % 7]);
        MTEInsert(piece.data(), static_cast<int32_t>(piece.size()), h);
        break;
      }
      case 2:
        MTEDelete(h);
        break;
      case 3:
        if (random() % 4 == 0) {
          MTEKey('\r', h);
          break;
        }
        [[fallthrough]];
      default:
        MTEKey(letters[random() % 7], h);
    }
    const std::vector<int32_t> kept = Starts(h);
    ASSERT_EQ(kept, Relaid(h));
    ASSERT_LE(MTESelEnd(h), MTELength(h));
  }
}

TEST_F(MTEEditingTest, EditsThatAddOrRemoveACRRedrawTheWholeView) {
  struct Case {
    const char* what;
    int32_t start, end;
    void (*edit)(MTEHandle);
    const char* text;
  } cases[] = {
      {"typing a CR", 8, 8, [](MTEHandle h) { MTEKey('\r', h); }, "alpha\rbe\rta\rgamma"},
      {"inserting text with a CR", 2, 2, [](MTEHandle h) { MTEInsert("x\ry", 3, h); }, "alx\rypha\rbeta\rgamma"},
      {"replacing a range holding a CR", 4, 7, [](MTEHandle h) { MTEInsert("Q", 1, h); }, "alphQeta\rgamma"},
      {"backspace over a CR", 6, 6, [](MTEHandle h) { MTEKey(8, h); }, "alphabeta\rgamma"},
      {"deleting a range holding a CR", 3, 12, [](MTEHandle h) { MTEDelete(h); }, "alpamma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MTEHandle h = Make("alpha\rbeta\rgamma", true, kTall, kTall);
    MTESetSelect(c.start, c.end, h);
    PaintRed(kTall);
    c.edit(h);
    EXPECT_EQ(Text(h), c.text);
    EXPECT_EQ(RedPixels(kTall), 0) << "the whole view is drawn";
    ExpectLinesAsRelaid(h);
    MTEDispose(h);
  }
}

TEST_F(MTEEditingTest, WithWrappingAnEditMovesTheBreaksAfterIt) {
  MTEHandle h = Make("aaaa bbbb cccc dddd", false, kTen, kTen);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 10, 20}));
  MTESetSelect(2, 2, h);
  PaintRed(kTen);
  MTEInsert("xy", 2, h);  // "aaxyaa bbbb" no longer fits: "bbbb" moves down
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 7, 17, 22}));
  EXPECT_EQ(RedPixels(kTen), 0);
  PaintRed(kTen);
  MTEKey(8, h);  // "aaxaa bbbb " fits, its space hanging at the end
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 11, 21}));
  EXPECT_EQ(RedPixels(kTen), 0);
}

// Edits lay out again only the lines they reach; over many seeded edits
// on one record (never laid out whole in between) its table stays what a
// whole layout of the same text gives, in views where words break, where
// words are longer than a line, where every byte is a line, and CR-only.
TEST_F(MTEEditingTest, EditsKeepTheLineTableOfAWholeLayout) {
  struct Case {
    const char* what;
    bool crOnly;
    Rect view;
  } cases[] = {
      {"nine characters a line", false, kBox},
      {"ten characters a line", false, kTen},
      {"forty characters a line", false, kTall},
      {"narrower than a character", false, Rect{10, 10, 70, 21}},
      {"CR-only", true, kBox},
  };
  // Spaces and bytes above 121 break words; byte 1 has no width.
  const std::string bytes = "aaaaabbbbccd    \r\r\x01\xA5\x7B";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 random(104);
    auto below = [&random](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    auto piece = [&](int32_t most) {
      std::string p(static_cast<size_t>(1 + below(most)), 'a');
      for (char& b : p) b = bytes[static_cast<size_t>(below(static_cast<int32_t>(bytes.size())))];
      // Long words, wider than any line of the narrow views.
      if (below(4) == 0) p.insert(0, std::string(static_cast<size_t>(5 + below(20)), 'w'));
      return p;
    };
    MTEHandle h = Make(piece(60), c.crOnly, c.view, c.view);
    MTEHandle whole = Make("", c.crOnly, c.view, c.view);
    for (int step = 0; step < 500; ++step) {
      SCOPED_TRACE(step);
      const int32_t length = MTELength(h);
      int32_t a = below(length + 1);
      if (below(5) == 0) a = below(3) == 0 ? 0 : length;  // the text's start or end
      const int32_t b = below(3) == 0 ? std::min(length, a + below(12)) : a;
      MTESetSelect(a, b, h);
      switch (below(4)) {
        case 0:
          MTEKey(8, h);
          break;
        case 1:
          MTEDelete(h);
          break;
        case 2: {
          const std::string paste = piece(40);
          MTEInsert(paste.data(), static_cast<int32_t>(paste.size()), h);
          break;
        }
        default:
          MTEKey(bytes[static_cast<size_t>(below(static_cast<int32_t>(bytes.size())))], h);
      }
      const std::string text = Text(h);
      MTESetText(text.data(), static_cast<int32_t>(text.size()), whole);
      ASSERT_EQ(Starts(h), Starts(whole)) << "text: " << text;
    }
  }
}

// With wrapping, typing that moves no line break draws only the lines the
// edit laid out again; one that moves the lines below draws the rest of
// the view.
TEST_F(MTEEditingTest, WrappedTypingDrawsOnlyTheLinesItLaysOutAgain) {
  const int width = kTall.right - kTall.left;
  auto redRows = [](int16_t fromLine) {
    return RedPixels(Rect{static_cast<int16_t>(kTall.top + fromLine * kLineHeight), kTall.left, kTall.bottom,
                          kTall.right});
  };
  MTEHandle h = Make("one two\rthree four five six seven eight nine ten eleven\rten\relf\rzwoelf\rend", false,
                     kTall, kTall);
  ASSERT_EQ(Starts(h), (std::vector<int32_t>{0, 8, 49, 56, 60, 64, 71, 75}));
  MTESetSelect(62, 62, h);  // "el|f", line 4
  MTEUpdate(&kTall, h);
  PaintRed(kTall);
  MTEKey('x', h);
  const int drawn = width * (kTall.bottom - kTall.top) - RedPixels(kTall);
  EXPECT_GT(drawn, 0);
  EXPECT_LE(drawn, width * 3 * kLineHeight) << "lines 3 to 5 at most";
  EXPECT_EQ(redRows(6), width * (kTall.bottom - kTall.top - 6 * kLineHeight));
  ExpectLinesAsRelaid(h);

  // What the edit drew is what a whole redraw gives.
  MTEUpdate(&kTall, h);
  MTEKey('y', h);
  const std::vector<uint32_t> typed = Snapshot(kTall);
  MTEUpdate(&kTall, h);
  EXPECT_EQ(Snapshot(kTall), typed);

  PaintRed(kTall);
  MTEInsert("\r", 1, h);  // every line below moves down
  EXPECT_EQ(redRows(4), 0);
  ExpectLinesAsRelaid(h);
}

TEST_F(MTEEditingTest, BytesInsertedFromTheTextItselfAreCopiedFirst) {
  MTEHandle h = Make("0123456789", true, kTall, kTall);
  MTESetSelect(10, 10, h);
  // The store grows, and may move, before the bytes are copied in.
  for (int i = 0; i < 5; ++i) MTEInsert(*MTEGetText(h) + 2, 6, h);
  EXPECT_EQ(Text(h).substr(0, 22), "0123456789234567234567");
  EXPECT_EQ(MTELength(h), 40);
  MTESetText(*MTEGetText(h) + 30, 10, h);
  EXPECT_EQ(Text(h), "4567234567");
}

TEST_F(MTEEditingTest, RemovingMoreThan32767BytesFromALineKeepsTheLines) {
  MTEHandle h = Make(std::string(40000, 'a') + "\rbc\rd", true, kTall, kTall);
  MTESetSelect(100, 35100, h);
  MTEKey('x', h);
  EXPECT_EQ(MTELength(h), 5006);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 5002, 5005, 5007}));
  ExpectLinesAsRelaid(h);
  MTESetSelect(0, 4000, h);
  MTEDelete(h);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 1002, 1005, 1007}));
}

}  // namespace
