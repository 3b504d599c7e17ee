// The text engine's record and registry: a new record's settings, which
// handles count as the engine's, the fast accessors' shortcut and its
// clearing, allocation failures, the rectangle conversions, out-of-range
// arguments and a text store that cannot grow.
#include "TextEngineTestSupport.h"
#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/StringConstants.h"

namespace {

using MTERecordTest = TextEngineTest;

// The view is narrower than the text rectangle, so the two right edges tell which one a field
// follows: destRect keeps 200, while selRect ends at the view's 70. The left edge of both is 10 +
// 3 = 13.
TEST_F(MTERecordTest, NewRecordTakesThePortsTextSettings) {
  const int16_t before = MTEcount;
  Rect dest{10, 10, 70, 200};
  Rect view{12, 10, 68, 70};
  MTEHandle h = MTENew(&dest, &view);
  ASSERT_NE(h, nullptr);
  // From here TearDown disposes of the record, even when a later check fails.
  made_.push_back(h);
  EXPECT_EQ(MTEcount, before + 1);
  EXPECT_EQ(HandleIsMTE(reinterpret_cast<Handle>(h)), 1);
  const MTERec& r = **h;
  EXPECT_EQ(r.destRect.left, 13) << "the text starts 3 pixels in";
  EXPECT_EQ(r.destRect.right, 200);
  EXPECT_EQ(r.viewRect, view);
  EXPECT_EQ(r.lineHeight, kLineHeight);
  EXPECT_EQ(r.txFont, kFontIDMonaco);
  EXPECT_EQ(r.txSize, 9);
  EXPECT_EQ(r.inPort, window_);
  EXPECT_EQ(r.active, 1);
  EXPECT_EQ(r.crOnly, 0) << "wrapping is on";
  EXPECT_EQ(r.caretAtStart, 1);
  EXPECT_EQ(r.selRect.left, 13);
  EXPECT_EQ(r.selRect.right, 70);
  EXPECT_EQ(MTELength(h), 0);
  // Even an empty text has its NUL in the store, and the line table's last entry is the length
  // plus one, here 1.
  EXPECT_EQ((*MTEGetText(h))[0], 0);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 1}));
}

// The middle of three records is disposed of, so the registry has to close a gap while the entries
// on both sides stay findable.
TEST_F(MTERecordTest, RegistryKnowsOnlyLiveRecords) {
  MTEHandle a = Make("a");
  MTEHandle b = Make("b");
  MTEHandle c = Make("c");
  Rect box = kBox;
  TEHandle te = TENew(&box, &box);
  ASSERT_NE(te, nullptr);
  EXPECT_EQ(HandleIsMTE(reinterpret_cast<Handle>(te)), 0);
  EXPECT_EQ(HandleIsMTE(nullptr), 0);

  const int16_t count = MTEcount;
  MTEDispose(b);
  EXPECT_EQ(MTEcount, count - 1);
  // The handle is dead here and serves only as a value to look up; the answer cannot come from the
  // record behind it.
  EXPECT_EQ(HandleIsMTE(reinterpret_cast<Handle>(b)), 0);
  EXPECT_EQ(HandleIsMTE(reinterpret_cast<Handle>(a)), 1);
  EXPECT_EQ(HandleIsMTE(reinterpret_cast<Handle>(c)), 1) << "later entries moved down";
  EXPECT_EQ(Text(c), "c");
  // The system record is not in made_, so the test has to release it itself.
  TEDispose(te);
}

TEST_F(MTERecordTest, DisposeClearsTheFastAccessorsShortcut) {
  MTEHandle a = Make("alpha");
  MTEHandle b = Make("beta");
  // This call is made for its side effect as well: a fast accessor remembers the engine record it
  // was last given.
  EXPECT_EQ(MTENLines(b), 1);
  EXPECT_EQ(last_mte, b);
  MTEDispose(a);
  EXPECT_EQ(last_mte, nullptr) << "any dispose clears it";

  // A system handle is tested against the registry, and never remembered.
  Rect box = kBox;
  TEHandle te = TENew(&box, &box);
  TESetText("x\ry", 3, te);
  EXPECT_EQ(MTEGetText(MTEHandleOf(te)), TEGetText(te));
  EXPECT_EQ(MTENLines(MTEHandleOf(te)), (**te).nLines);
  // The dispose above left the shortcut null, so a null here shows that neither accessor call on
  // the system record filled it.
  EXPECT_EQ(last_mte, nullptr);

  MTESetSelect(0, 4, b);
  EXPECT_EQ(MTESelEnd(b), 4);
  EXPECT_EQ(last_mte, b);
  MTEDispose(b);
  EXPECT_EQ(last_mte, nullptr) << "its own dispose too";
  EXPECT_EQ(HandleIsMTE(reinterpret_cast<Handle>(b)), 0);
  TEDispose(te);
}

// Each round lets the failure fall one allocation later than the round before. The first round in
// which MTENew succeeds has gone past its last allocation, and the loop ends there.
TEST_F(MTERecordTest, NewAnswersNullWhenMemoryIsShort) {
  MessageCapture messages;
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    const int16_t count = MTEcount;
    // The baseline is taken anew in each round, so a block that an earlier round left behind is
    // not counted again.
    const long blocks = memory_test::LiveBlocks();
    memory_test::FailNthAllocation(n);
    Rect box = kBox;
    MTEHandle h = MTENew(&box, &box);
    // Disarmed before the checks, since a failure that MTENew did not reach would otherwise strike
    // a later allocation.
    memory_test::FailNthAllocation(0);
    if (h) {
      made_.push_back(h);
      EXPECT_EQ(MTEcount, count + 1);
      break;
    }
    EXPECT_EQ(MTEcount, count);
    EXPECT_GE(messages.count(), 1u) << "the failure is shown";
    EXPECT_LE(memory_test::LiveBlocks(), blocks + 1) << "at most the registry's grown block stays";
  }
}

TEST_F(MTERecordTest, LongToShortBoxClampsToThePlane) {
  // Coordinates run top, left, bottom, right. A box wholly past an edge has both of its sides
  // clamped to the same value: top 40000 and bottom 50000 both become 32767, and the answer is 0.
  // The low limit is -32767, so even -32768, which fits 16 bits, is moved up by one.
  struct Case {
    MTERect in;
    short visible;
    Rect out;
  } cases[] = {
      {{0, 0, 40000, 10}, 1, {0, 0, 32767, 10}},
      {{40000, 0, 50000, 10}, 0, {32767, 0, 32767, 10}},
      {{-50000, 0, -40000, 10}, 0, {-32767, 0, -32767, 10}},
      {{0, 40000, 10, 50000}, 0, {0, 32767, 10, 32767}},
      {{0, -50000, 10, -40000}, 0, {0, -32767, 10, -32767}},
      {{-40000, -40000, 40000, 40000}, 1, {-32767, -32767, 32767, 32767}},
      {{-32768, 5, 32767, 6}, 1, {-32767, 5, 32767, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.top);
    Rect out{};
    EXPECT_EQ(LongToShortBox(&out, &c.in), c.visible);
    EXPECT_EQ(out, c.out);
  }
  // Widening changes nothing: -32768 comes through as it is, although the other direction would
  // clamp it.
  MTERect wide{};
  const Rect r{-5, -32768, 7, 32767};
  ShortToLongBox(&wide, &r);
  EXPECT_EQ(wide.top, -5);
  EXPECT_EQ(wide.left, -32768);
  EXPECT_EQ(wide.right, 32767);
}

TEST_F(MTERecordTest, ArgumentsOutOfRangeAreCutBack) {
  MTEHandle h = Make("ab\rcd");
  // The text has 5 characters in two lines, so the table is 0, 3, 6. Index 2 is the valid closing
  // entry, and 99 is cut back to it.
  EXPECT_EQ(MTELineStarts(h, -3), 0);
  EXPECT_EQ(MTELineStarts(h, 2), 6);
  EXPECT_EQ(MTELineStarts(h, 99), 6) << "the nearest entry";
  EXPECT_EQ(MTEFindLine(h, -4), 0);
  EXPECT_EQ(MTEFindLine(h, 1000), 1);

  // With a new length of 3, the start 2 still fits and stays, while the end 5 becomes 3. The
  // negative length then brings both down to 0.
  MTESetSelect(2, 5, h);
  MTESetText("xyz", 3, h);
  EXPECT_EQ(MTESelStart(h), 2);
  EXPECT_EQ(MTESelEnd(h), 3) << "the selection stays, cut back to the new length";
  MTESetText("xyz", -7, h);
  EXPECT_EQ(MTELength(h), 0) << "a negative length sets an empty text";
  EXPECT_EQ(MTESelEnd(h), 0);
  EXPECT_EQ(Starts(h), (std::vector<int32_t>{0, 1}));
}

TEST_F(MTERecordTest, ClikStuffChoosesWhereALineStartBelongs) {
  MTEHandle h = Make("abc\rdef");
  MTESetClikStuff(h, 0);
  EXPECT_EQ((**h).caretAtStart, 1);
  MTESetClikStuff(h, 5);
  EXPECT_EQ((**h).caretAtStart, 0);
  Point end = MTEGetPoint(4, h);
  EXPECT_EQ(end.v, kBox.top + kLineHeight) << "offset 4 at the end of line 0";
  EXPECT_EQ((**h).caretAtStart, 1) << "set back after the point";
  Point start = MTEGetPoint(4, h);
  EXPECT_EQ(start.v, kBox.top + 2 * kLineHeight);
  EXPECT_EQ(start.h, kBox.left + 3);
}

// A store that cannot grow: the message, and the record as it was.
class MTEStoreFailureTest : public TextEngineTest {
 protected:
  // Every message arms the next allocation's failure, so the resize's own
  // fall-back fails as well.
  void FailGrowth() {
    // Earlier messages go first, so that ExpectEditingMessage judges the coming edit alone.
    messages_.clear();
    messages_.setOnMessage([] { memory_test::FailNthAllocation(1); });
    memory_test::FailNthAllocation(1);
  }
  // Both parts are needed: a handler left in place would arm a new failure at the next message.
  void StopFailing() {
    messages_.setOnMessage(nullptr);
    memory_test::FailNthAllocation(0);
  }
  void ExpectEditingMessage() {
    // Guards the last() calls below against an empty capture. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_GE(messages_.count(), 1u);
    EXPECT_EQ(messages_.last().text, "Out of memory for editing.");
    EXPECT_EQ(messages_.last().header, GlobalString(sc_MEMORY_ERROR));
    EXPECT_EQ(messages_.last().icon, 10);
    EXPECT_EQ(messages_.last().defaultCode, MSG_EXIT);
  }
  MessageCapture messages_;
};

TEST_F(MTEStoreFailureTest, EditsThatNeedRoomAreNotMade) {
  MTEHandle h = Make("abc\rdef");
  MTESetSelect(1, 2, h);
  const std::vector<int32_t> starts = Starts(h);
  const std::string big(100, 'q');

  // Both steps run on the same record, so the second also relies on the first having left
  // everything as it was.
  struct Step {
    const char* name;
    void (*edit)(MTEHandle, const std::string&);
  } steps[] = {
      {"insert", [](MTEHandle r, const std::string& s) { MTEInsert(s.data(), 100, r); }},
      {"set text", [](MTEHandle r, const std::string& s) { MTESetText(s.data(), 100, r); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    FailGrowth();
    s.edit(h, big);
    StopFailing();
    ExpectEditingMessage();
    EXPECT_EQ(Text(h), "abc\rdef");
    EXPECT_EQ(MTESelStart(h), 1);
    EXPECT_EQ(MTESelEnd(h), 2);
    EXPECT_EQ(Starts(h), starts);
    // Seven characters and the NUL: the failed resize must not have shrunk the store below what
    // the old text needs.
    EXPECT_GE(GetHandleSize(MTEGetText(h)), 8);
  }
  // With memory back the same edit goes through.
  MTEInsert(big.data(), 100, h);
  // The insertion replaces the selected "b": 7 - 1 + 100 = 106. Without the replacement the length
  // would be 107.
  EXPECT_EQ(MTELength(h), 106);
  EXPECT_EQ(Text(h).substr(0, 3), "aqq");
}

TEST_F(MTEStoreFailureTest, TypingGrowsTheStoreToExactlyTheLength) {
  MTEHandle h = Make("");
  for (int i = 0; i < 40; ++i) MTEKey('k', h);
  // Forty characters and the NUL, with no spare room kept for further typing.
  EXPECT_EQ(GetHandleSize(MTEGetText(h)), 41);
  EXPECT_EQ(Text(h), std::string(40, 'k'));
  EXPECT_EQ(messages_.count(), 0u);
}

// Each call on a system record does what its named call or field does: a
// twin record gets the direct calls, and the two must agree.
class MTEPassThroughTest : public TextEngineTest {
 protected:
  // Both records get the same box, so their wrapping can be compared. Tests drive mine_ through
  // the engine's calls and twin_ through the system's.
  void SetUp() override {
    TextEngineTest::SetUp();
    Rect box = kTen;
    mine_ = TENew(&box, &box);
    twin_ = TENew(&box, &box);
    ASSERT_NE(mine_, nullptr);
    ASSERT_NE(twin_, nullptr);
  }
  // These records are not in made_, so they are released here, before the base class disposes of
  // the window. A test that disposes of one itself must set its pointer to null.
  void TearDown() override {
    if (mine_) MTEDispose(MTEHandleOf(mine_));
    if (twin_) TEDispose(twin_);
    TextEngineTest::TearDown();
  }
  static std::string TEText(TEHandle te) { return std::string(*(**te).hText, static_cast<size_t>((**te).teLength)); }
  // Covers what editing, layout, scrolling and activation change. The caret's blink state and the
  // pixels are not compared here.
  void ExpectSame() {
    EXPECT_EQ(TEText(mine_), TEText(twin_));
    EXPECT_EQ((**mine_).selStart, (**twin_).selStart);
    EXPECT_EQ((**mine_).selEnd, (**twin_).selEnd);
    EXPECT_EQ((**mine_).nLines, (**twin_).nLines);
    EXPECT_EQ((**mine_).destRect, (**twin_).destRect);
    EXPECT_EQ((**mine_).active, (**twin_).active);
  }
  MTEHandle M() const { return MTEHandleOf(mine_); }
  TEHandle mine_ = nullptr;
  TEHandle twin_ = nullptr;
};

TEST_F(MTEPassThroughTest, AccessorsReadTheRecordsFields) {
  MTESetText("one two three\rfour\r", 19, M());
  TESetText("one two three\rfour\r", 19, twin_);
  ExpectSame();
  EXPECT_EQ(MTEGetText(M()), (**mine_).hText);
  EXPECT_EQ(MTELength(M()), 19);
  EXPECT_EQ(MTENLines(M()), (**mine_).nLines);
  for (int32_t i = -1; i <= (**mine_).nLines + 1; ++i) {
    // The expected index is clamped by hand: -1 reads entry 0, and nLines + 1 reads entry nLines,
    // the last one in use.
    const int32_t line = i < 0 ? 0 : i > (**mine_).nLines ? (**mine_).nLines : i;
    EXPECT_EQ(MTELineStarts(M(), i), (**mine_).lineStarts[line]) << i;
  }
  // The line of every offset, by a scan of the record's starts; the empty
  // line after the final CR holds the end.
  for (int32_t pos = 0; pos <= 19; ++pos) {
    int32_t want = 0;
    for (int32_t i = 0; i < (**mine_).nLines; ++i)
      if ((**mine_).lineStarts[i] <= pos) want = i;
    EXPECT_EQ(MTEFindLine(M(), pos), want) << pos;
  }
  EXPECT_EQ(MTEFindLine(M(), 19), (**mine_).nLines - 1);

  // Set by the system's call on purpose, so the accessors must pick up a change the engine did not
  // make.
  TESetSelect(2, 5, mine_);
  EXPECT_EQ(MTESelStart(M()), 2);
  EXPECT_EQ(MTESelEnd(M()), 5);
  EXPECT_EQ(MTEGetActive(M()), (**mine_).active);
  EXPECT_EQ(MTEGetPort(M()), (**mine_).inPort);
  EXPECT_EQ(MTEGetNewline(M()), (**mine_).crOnly);
  Rect view{};
  MTEGetView(&view, M());
  EXPECT_EQ(view, (**mine_).viewRect);
  MTERect dest{};
  MTEGetDest(&dest, M());
  EXPECT_EQ(dest.top, (**mine_).destRect.top);
  EXPECT_EQ(dest.right, (**mine_).destRect.right);
}

TEST_F(MTEPassThroughTest, SettersWriteTheRecordsFields) {
  const Rect view{1, 2, 30, 40};
  MTESetView(&view, M());
  EXPECT_EQ((**mine_).viewRect, view);
  const MTERect dest{-40000, 5, 40000, 300};
  MTESetDest(&dest, M());
  EXPECT_EQ((**mine_).destRect, (Rect{-32767, 5, 32767, 300})) << "clamped into 16 bits";
  MTESetNewline(M(), 1);
  EXPECT_EQ((**mine_).crOnly, 1);
  MTESetPort(nullptr, M());
  EXPECT_EQ((**mine_).inPort, nullptr);
  // The window is put back before the remaining calls and the disposal in TearDown.
  MTESetPort(window_, M());
  MTESetClikStuff(M(), 3);
  // A system record stores the number itself, where an engine record turns it into caretAtStart.
  EXPECT_EQ((**mine_).clikStuff, 3);
  // The procedure is only stored and compared, never run here.
  TEClickLoopProcPtr loop = [](TEHandle) -> Boolean { return true; };
  MTESetClikLoop(loop, M());
  EXPECT_EQ((**mine_).clickLoop, loop);

  // A plain record takes the font; a styled one keeps its runs.
  MTESetTextInfo(kFontIDMonaco, 12, bold, srcOr, 20, 15, M());
  EXPECT_EQ((**mine_).txSize, 12);
  EXPECT_EQ((**mine_).txFace, bold);
  EXPECT_EQ((**mine_).txMode, srcOr);
  EXPECT_EQ((**mine_).lineHeight, 20);
  EXPECT_EQ((**mine_).fontAscent, 15);
  Rect box = kTen;
  TEHandle styled = TEStyleNew(&box, &box);
  ASSERT_NE(styled, nullptr);
  const int16_t font = (**styled).txFont;
  MTESetTextInfo(kFontIDMonaco, 12, bold, srcOr, 20, 15, MTEHandleOf(styled));
  // TextEdit marks a styled record by a txSize of -1; writing 12 here would make it pass for a
  // plain one. Line height and ascent are set in both kinds.
  EXPECT_EQ((**styled).txSize, -1);
  EXPECT_EQ((**styled).txFont, font);
  EXPECT_EQ((**styled).lineHeight, 20);
  EXPECT_EQ((**styled).fontAscent, 15);
  MTEDispose(MTEHandleOf(styled));
}

// Each step starts from the text and selection the last one left, and comparing after each edit
// ties a difference to one call. Typing over offsets 3 to 8, "ha be", gives "alpZta\rgamma", 12
// characters.
TEST_F(MTEPassThroughTest, EditingAndDrawingCallsActAsTheSystemsCalls) {
  MTESetText("alpha beta\rgamma", 16, M());
  TESetText("alpha beta\rgamma", 16, twin_);
  MTESetSelect(3, 8, M());
  TESetSelect(3, 8, twin_);
  ExpectSame();
  MTEKey('Z', M());
  TEKey('Z', twin_);
  ExpectSame();
  MTEInsert("xy", 2, M());
  TEInsert("xy", 2, twin_);
  ExpectSame();
  MTESetSelect(0, 2, M());
  TESetSelect(0, 2, twin_);
  MTEDelete(M());
  TEDelete(twin_);
  ExpectSame();
  MTEDeactivate(M());
  TEDeactivate(twin_);
  ExpectSame();
  MTEActivate(M());
  TEActivate(twin_);
  ExpectSame();
  MTECalText(M());
  TECalText(twin_);
  ExpectSame();
  const Point p = MTEGetPoint(6, M());
  const Point q = TEGetPoint(6, twin_);
  EXPECT_EQ(p.h, q.h);
  EXPECT_EQ(p.v, q.v);
  MTEScroll(0, -12, M());
  TEScroll(0, -12, twin_);
  ExpectSame();
  // The distance is clamped, not truncated: keeping the low 16 bits of 70000 would scroll by 4464,
  // and the records would differ.
  MTEScroll(0, 70000, M());
  TEScroll(0, 32767, twin_);
  ExpectSame();  // both values cut to 16 bits
  Rect all = kTen;
  MTEUpdate(&all, M());
  // One tick more than the caret time, so that the idle calls are due to blink.
  clock_test::AdvanceTicks(GetCaretTime() + 1);
  MTEIdle(M());
  TEIdle(twin_);
  EXPECT_EQ((**mine_).caretState, (**twin_).caretState);
}

TEST_F(MTEPassThroughTest, DisposeReleasesTheSystemRecord) {
  const long blocks = memory_test::LiveBlocks();
  MTEDispose(M());
  // Keeps TearDown from disposing of the record a second time.
  mine_ = nullptr;
  // Asks only that the count falls, without fixing how many blocks a system record takes.
  EXPECT_LT(memory_test::LiveBlocks(), blocks);
}

}  // namespace
