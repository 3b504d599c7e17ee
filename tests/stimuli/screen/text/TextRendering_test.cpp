// Building, placing, drawing and clearing text images on the headless
// screen: start points and running text, pixels against a golden image,
// masks, onsets on the virtual clock, the failure paths, and rebuilding
// a text whose value follows a variable.
#include <cstdlib>
#include <string>

#include "TextTestSupport.h"
#include "../CancellingDraws.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/system/Beep.h"
#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"
#include "stimuli/screen/drawing/ImageEffects.h"

namespace {

class TextRendering : public TextTest {
 protected:
  // The virtual clock is switched on after the base set-up and off before the base tear-down.
  // Beeps are cleared so that a test counts only its own.
  void SetUp() override {
    TextTest::SetUp();
    clock_test::UseVirtualClock();
    beep_test::ClearBeeps();
  }
  void TearDown() override {
    clock_test::UseRealClock();
    TextTest::TearDown();
  }

  // Where the pair was last placed. A Point is vertical first, so y comes before x, and expected
  // values such as {40, 12} read as baseline 40, column 12.
  static Point Start(SInt32 ref) { return Point{Pair(ref).y, Pair(ref).x}; }
  static SInt16 Right() { return StimPort(GetDefaultPort())->rect.right; }
};

TEST_F(TextRendering, ACentredTextStartsHalfItsWidthLeftOfItsPoint) {
  const TextAttributes set = Set([](TextAttributes& s) {
    s.pos.inX = 200;
    s.pos.h_pos = 0;
    s.pos.h_rel = 0;
    s.pos.inY = 100;
    s.pos.v_pos = 0;
    s.pos.v_rel = 0;
    s.pos.v_align = 0;
  });
  const SInt32 ref = CheckForMatch("x", &set);
  TextandAttribsPair* pair = TextPair(ref);
  ASSERT_EQ(pair->x, 200);
  // An image 101 pixels wide.
  pair->bits.baseAddr = NewPtrClear(14 * 10);
  // The image is made by hand, so no load is needed. 101 one-bit pixels take 13 bytes, made even
  // as QuickDraw's row bytes must be: 14, for 10 rows. Half of 101 drops the odd pixel, so the
  // column is 200 - 50 = 150.
  pair->bits.rowBytes = 14;
  pair->bits.bounds = Rect{0, 0, 10, 101};
  SInt16 row = 0, col = 0;
  setup_text_stimulus(ref, &row, &col, 0);
  EXPECT_EQ(col, 150);
  EXPECT_EQ(row, 100);
}

TEST_F(TextRendering, RunningTextFollowsOnAndWraps) {
  ResetTextPos();
  TextAttributes lower = Monaco9(FOLLOW);
  lower.pos.inY = 20;
  const SInt32 first = CheckForMatch("ab", &lower);
  const SInt32 second = CheckForMatch("cd", &lower);
  TextAttributes same = Monaco9(FOLLOW);
  const SInt32 third = CheckForMatch("ef", &same);
  // All three are loaded before the first is played, so the places below come from the order of
  // playing. Monaco 9 is 6 pixels a character: "ab" ends at 12 and "cd" at 24, while inY 20 is
  // added twice, giving 20 and then 40.
  for (SInt32 r : {first, second, third}) Load(r);
  Play(first);
  EXPECT_EQ(Start(first), (Point{20, 0})) << "the port's left, on the baseline inY";
  Play(second);
  EXPECT_EQ(Start(second), (Point{40, 12})) << "where the first ended, inY lower";
  Play(third);
  EXPECT_EQ(Start(third), (Point{40, 24})) << "inY 0 keeps the baseline";

  // A text that would reach the port's right edge starts a line lower.
  const std::string wide((Right() - 24) / 6, 'w');
  // "ef" ended at 36 and this text is at least Right() - 29 wide, so it would end beyond the right
  // edge from there, yet it fits from the left. The baseline goes from 40 to 40 + 9 = 49.
  TextAttributes wideSet = Monaco9(FOLLOW);
  const SInt32 fourth = CheckForMatch(wide.c_str(), &wideSet);
  Load(fourth);
  Play(fourth);
  EXPECT_EQ(Start(fourth), (Point{49, 0})) << "one point size lower, at the port's left";
}

TEST_F(TextRendering, RunningTextInAPortAwayFromTheLeftEdgeFollowsOnWithoutAGap) {
  char portText[] = "200 200 100 100";
  const SInt16 port = ReadStimPortString(portText);
  ASSERT_EQ(StimPort(port)->rect.left, 100);
  ResetTextPos();
  TextAttributes set = Monaco9(FOLLOW);
  set.port = port;
  const SInt32 first = CheckForMatch("ab", &set);
  const SInt32 second = CheckForMatch("cd", &set);
  // 30 characters are 180 pixels: starting at 124, where "cd" ends, the text would reach 304. It
  // wraps to column 100 and from baseline 0 to 9. Counting the port's left twice would have put
  // the second text at 212 instead of 112.
  const SInt32 third = CheckForMatch(std::string(30, 'w').c_str(), &set);
  for (SInt32 r : {first, second, third}) Load(r);
  Play(first);
  EXPECT_EQ(Start(first).h, 100) << "the port's left";
  Play(second);
  EXPECT_EQ(Start(second).h, 112) << "right where the first ended";
  Play(third);
  EXPECT_EQ(Start(third), (Point{9, 100})) << "past the port's right: a line lower, at its left";
}

TEST_F(TextRendering, TheNewLineMarkerStartsTheNextFollowingTextOnANewLine) {
  ResetTextPos();
  TextAttributes a = Monaco9(FOLLOW);
  a.pos.inY = 30;
  TextAttributes b = Monaco9(FOLLOW);
  b.pos.inX = 1;  // another set, so the marker's flag is its own
  // The text holds a backslash and an n as two characters, not a line feed. Loading strips them,
  // leaving 3 x 6 = 18 pixels.
  const SInt32 first = CheckForMatch("one\\n", &a);
  const SInt32 next = CheckForMatch("two", &b);
  Load(first);
  EXPECT_EQ(Pair(first).bits.bounds.right, 18) << "the marker is not drawn";
  // The marker is handed over at load, not at play: this load must follow the first one's for the
  // flag to reach this text's set. At play the baseline then goes from 30 to 39.
  Load(next);
  EXPECT_EQ(SetOf(next).newline, 1);
  Play(first);
  Play(next);
  EXPECT_EQ(Start(next), (Point{39, 0})) << "one point size below the line";

  TextAttributes c = Monaco9();
  // Two backslashes and an n: all six characters are drawn, 6 x 6 = 36 pixels, and no new line is
  // left pending for a later text.
  const SInt32 literal = CheckForMatch("one\\\\n", &c);
  Load(literal);
  EXPECT_EQ(Pair(literal).bits.bounds.right, 36) << "a marker after a backslash is drawn as characters";
  EXPECT_EQ(g_bFollowNextLine, 0);
}

TEST_F(TextRendering, StayPutStartsWhereTheClearedTextStarted) {
  TextAttributes centred = Monaco9();
  const SInt32 shown = CheckForMatch("HELLO", &centred);
  TextAttributes stay = Monaco9(STAY_PUT);
  const SInt32 after = CheckForMatch("bye", &stay);
  Load(shown);
  Load(after);
  Play(shown);
  // Read before the clear, as the place the next text must take. "HELLO" is 30 wide and starts at
  // 512 - 15 = 497; "bye", 18 wide, would start at 503 if it were centred itself.
  const Point start = TextLastStart();
  Clear(shown);
  Play(after);
  EXPECT_EQ(Start(after), start);
  EXPECT_EQ(Start(after), (Point{static_cast<SInt16>(384 + 4), static_cast<SInt16>(512 - 15)}));
}

TEST_F(TextRendering, HelloIsCopiedPixelForPixelAndClearedToTheBackground) {
  TextAttributes set = Monaco9();
  const SInt32 ref = CheckForMatch("HELLO", &set);
  Load(ref);
  const TextandAttribsPair& pair = Pair(ref);
  ASSERT_NE(pair.bits.baseAddr, nullptr);
  EXPECT_EQ(pair.bits.bounds.right, 30);
  // GetFontInfo measures the font of the current port, so port, font and size are set first. The
  // image's baseline lies ascent plus leading below its top, and the descent completes its height.
  SetPort(ExperimentWindow.window);
  TextFont(kFontIDMonaco);
  TextSize(9);
  FontInfo info;
  GetFontInfo(&info);
  EXPECT_EQ(pair.text_base, info.ascent + info.leading);
  EXPECT_EQ(pair.bits.bounds.bottom, info.ascent + info.leading + info.descent);

  Play(ref);
  const Rect r = ImageRect(ref, TextLastStart());
  const std::vector<uint32_t> got = Pixels(r);
  EXPECT_EQ(got, ImageAsPixels(pair.bits)) << "exactly the image";

  const std::string golden = std::string(MENTOVA_TEST_FIXTURES) + "/hello.png";
  // With this variable set the test writes the golden image from the pixels just drawn instead of
  // comparing with it, so such a run checks nothing against the file. SaveDevicePNG takes a
  // device, hence the temporary world.
  if (std::getenv("MENTOVA_WRITE_GOLDEN")) {
    GWorldPtr gw = nullptr;
    const Rect area{0, 0, static_cast<SInt16>(r.bottom - r.top), static_cast<SInt16>(r.right - r.left)};
    ASSERT_EQ(NewGWorld(&gw, 32, &area, nullptr, nullptr, 0), noErr);
    const PixelTarget t = ResolvePixMap(GetGWorldPixMap(gw));
    for (int v = 0; v < area.bottom; ++v)
      for (int h = 0; h < area.right; ++h) SetPixelValue(t, h, v, got[static_cast<size_t>(v) * area.right + h]);
    EXPECT_EQ(SaveDevicePNG(GetGWorldDevice(gw), golden.c_str()), noErr);
    DisposeGWorld(gw);
  } else {
    ScreenImage want;
    ASSERT_EQ(LoadPNG(golden.c_str(), &want), noErr) << golden;
    EXPECT_EQ(got, want.pixels);
  }

  Clear(ref);
  EXPECT_TRUE(AllWhite(r));
}

TEST_F(TextRendering, DrawnMaskedShowsTheMaskAndClearsIt) {
  TextAttributes set = Monaco9(DRAW_MASKED);
  set.mask = '*';
  const SInt32 ref = CheckForMatch("HELLO", &set);
  TextAttributes plain = Monaco9();
  // The same asterisks as an ordinary text supply the expected pixels, independently of the pair
  // that the load makes for the mask.
  const SInt32 stars = CheckForMatch("*****", &plain);
  Load(ref);
  Load(stars);
  ASSERT_GE(Pair(ref).mask, 0);
  EXPECT_STREQ(TextOfPair(Pair(Pair(ref).mask)), "*****");

  Play(ref);
  // A pair's `mask` is the reference number of another pair, or -1 for none. The rectangle is
  // measured from that pair, since its image is the one on the screen.
  const Rect r = ImageRect(Pair(ref).mask, TextLastStart());
  EXPECT_EQ(Pixels(r), ImageAsPixels(Pair(stars).bits));
  Clear(ref);
  EXPECT_TRUE(AllWhite(r));
}

TEST_F(TextRendering, OnsetIsTheFrameOfTheTimedCopy) {
  SetMillisecs(7000);
  const UInt64 shown = NextRetraceMicros();
  // The retrace as a millisecond: the microseconds left until it, divided by 1000 and added to
  // 7000. It is worked out before the load, which takes no time on the virtual clock.
  const SInt32 atRetrace = static_cast<SInt32>(7000 + (shown - MicrosecondsNow()) / 1000);
  TextAttributes set = Monaco9();
  const SInt32 ref = CheckForMatch("HELLO", &set);
  Load(ref);
  // The frame is looked up by the address of the stamp, so the lookup is made inside the lambda,
  // while `at` still exists.
  const SInt32 onset = [&] {
    SInt32 at = -1;
    OPlayParams p{ref, &at, 500, nullptr};
    playTextStim(&p);
    EXPECT_EQ(at, atRetrace);
    AdvanceTo(shown);
    EXPECT_EQ(StimPresentationMicros(&at), shown) << "the stamp is the copy's, so its frame is known";
    return at;
  }();
  EXPECT_EQ(onset, atRetrace);

  TextAttributes emptySet = Monaco9();
  emptySet.pos.inX = 7;
  const SInt32 empty = CheckForMatch("", &emptySet);
  Load(empty);
  EXPECT_EQ(Pair(empty).bits.baseAddr, nullptr) << "an empty text gets no image";
  // Moves the clock off the earlier onset. With no image there is no copy to wait for, and the
  // time returned is simply the present one.
  clock_test::AdvanceMicroseconds(3000);
  EXPECT_EQ(Play(empty), static_cast<SInt32>(GetMillisecs()));
  EXPECT_EQ(text_end_pos, TextLastStart()) << "the pen, which drew nothing";
}

TEST_F(TextRendering, ClearMaskedWithoutAMaskRedrawsInTheBackground) {
  TextAttributes set = Monaco9(CLEAR_MASKED);
  const SInt32 ref = CheckForMatch("HELLO", &set);
  Load(ref);
  EXPECT_EQ(Pair(ref).mask, -1);
  Play(ref);
  const Rect r = ImageRect(ref, TextLastStart());
  // Without this check the clear would pass even if the text had never been drawn.
  ASSERT_FALSE(AllWhite(r));
  Clear(ref);
  EXPECT_TRUE(AllWhite(r));
}

TEST_F(TextRendering, MaskTextsAreBoundedTo255Characters) {
  SetPort(ExperimentWindow.window);
  TextFont(kFontIDMonaco);
  TextSize(9);
  const std::string text(300, 'x');
  EXPECT_EQ(std::string(make_mask_str(text.c_str(), '*')), std::string(255, '*'));
  EXPECT_EQ(std::string(make_mask_str("abcd", '*')), "****");

  // The same bound on the road a real event takes: loading 300 characters with a mask makes a mask
  // pair whose text is 255 long.
  TextAttributes set = Monaco9(CLEAR_MASKED);
  set.mask = '#';
  const SInt32 ref = CheckForMatch(text.c_str(), &set);
  Load(ref);
  EXPECT_EQ(std::string(TextOfPair(Pair(Pair(ref).mask))), std::string(255, '#'));
}

TEST_F(TextRendering, AFailedOneBitWorldBeepsOnceAndTheTextStillShows) {
  TextAttributes set = Monaco9();
  const SInt32 ref = CheckForMatch("HELLO", &set);
  // Armed only now, after CheckForMatch has made its own allocations, so the first one inside the
  // load fails. Passing 0 afterwards disarms it before the play.
  memory_test::FailNthAllocation(1);
  Load(ref);
  memory_test::FailNthAllocation(0);
  EXPECT_EQ(Pair(ref).bits.baseAddr, nullptr);
  ASSERT_EQ(beep_test::Beeps().size(), 1u);
  EXPECT_EQ(beep_test::Beeps()[0].duration, 30);

  Play(ref);
  // With no image the text itself is drawn at play. The pen still moves 5 x 6 = 30 pixels, and the
  // box checked is the 9 rows above the baseline.
  const Point start = TextLastStart();
  EXPECT_EQ(text_end_pos, (Point{start.v, static_cast<SInt16>(start.h + 30)})) << "drawn directly";
  EXPECT_FALSE(AllWhite(Rect{static_cast<SInt16>(start.v - 9), start.h, start.v, static_cast<SInt16>(start.h + 30)}));
}

// Drawn into a world, from its image (an erase and a copy) or directly, a
// text leaves the world's pixels locked or not as the caller had them, the
// world's clip as it was and the caller's port current, whether the draw
// ends or is cancelled in the middle.
TEST_F(TextRendering, DrawingIntoAWorldPutsBackItsPixelsStateAndThePortEvenWhenCancelled) {
  TextAttributes imagedSet = Monaco9(), directSet = Monaco9();
  const SInt32 imaged = CheckForMatch("HELLO", &imagedSet);
  Load(imaged);
  ASSERT_NE(Pair(imaged).bits.baseAddr, nullptr);
  const SInt32 direct = CheckForMatch("WORLD", &directSet);
  ASSERT_EQ(Pair(direct).bits.baseAddr, nullptr) << "never loaded: drawn directly";
  const Rect area{0, 0, 60, 200};
  GWorldPtr world = nullptr, callers = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &area, nullptr, nullptr, 0), noErr);
  ASSERT_EQ(NewGWorld(&callers, 32, &area, nullptr, nullptr, 0), noErr);
  PixMapHandle pm = GetGWorldPixMap(world);
  const Rect clip = (**world->clipRgn).rgnBBox;
  // Eight cases: two ways of drawing, pixels locked or not beforehand, drawn to the end or
  // cancelled.
  for (const SInt32 ref : {imaged, direct})
    for (const GWorldFlags state : {GWorldFlags{0}, GWorldFlags{pixelsLocked}})
      for (const bool cancel : {false, true}) {
        SCOPED_TRACE(testing::Message() << (ref == imaged ? "from its image" : "directly")
                                        << (state ? ", held locked" : ", unlocked")
                                        << (cancel ? ", cancelled" : ", drawn"));
        SetPixelsState(pm, state);
        // The cancelling procedures replace the world's own drawing, so the cancel strikes once
        // the draw is under way. They are taken off again after the draw so that they don't reach
        // the next case.
        world->grafProcs = cancel ? CancellingProcs() : nullptr;
        SetGWorld(callers, nullptr);
        EXPECT_EQ(Completes([&] { DrawTextStimulus(ref, world, nullptr, nullptr, 0); }), !cancel);
        world->grafProcs = nullptr;
        EXPECT_EQ(GetPixelsState(pm) & pixelsLocked, state);
        EXPECT_EQ((**world->clipRgn).rgnBBox, clip);
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        EXPECT_EQ(port, callers);
        EXPECT_EQ(device, GetGWorldDevice(callers));
      }
  // Makes the window current first, since `callers` is still the current port and is about to be
  // disposed of.
  SetPort(ExperimentWindow.window);
  DisposeGWorld(callers);
  DisposeGWorld(world);
}

TEST_F(TextRendering, ALoadCancelledWhileDrawingTheImageKeepsNoWorldAndLoadsLater) {
  TextAttributes set = Monaco9();
  const SInt32 ref = CheckForMatch("HELLO", &set);
  // Counted before the load and compared twice: after the cancel, when the half-made world must be
  // gone, and after the good load, when the image belongs to the pair and no world stays alive.
  const size_t worlds = gworld_test::LiveGWorlds();
  GrafPtr before = nullptr, after = nullptr;
  GetPort(&before);
  {
    // Scoped so that the cancelling ends with the block; the second load below has to run through.
    CancelInNewWorlds cancelling;
    EXPECT_FALSE(Completes([&] { Load(ref); }));
  }
  GetPort(&after);
  EXPECT_EQ(gworld_test::LiveGWorlds(), worlds) << "the one-bit world went with the cancel";
  EXPECT_EQ(after, before);
  EXPECT_EQ(Pair(ref).bits.baseAddr, nullptr);
  Load(ref);
  EXPECT_NE(Pair(ref).bits.baseAddr, nullptr);
  EXPECT_EQ(gworld_test::LiveGWorlds(), worlds);
}

}  // namespace

namespace {

class TextParts : public TextRendering {};

TEST_F(TextParts, APasteBoardMarksDrawsAndReadsItsTextParts) {
  TextAttributes set = Monaco9(DRAW_MASKED);
  set.mask = '*';
  // With the relative positions and alignments at zero the text starts exactly at column 10 on
  // baseline 20, which the pixel comparison below relies on.
  set.pos.inX = 10;
  set.pos.h_pos = 0;
  set.pos.h_rel = 0;
  set.pos.inY = 20;
  set.pos.v_pos = 0;
  set.pos.v_rel = 0;
  set.pos.v_align = 0;
  set.pos.h_align = 0;
  const SInt32 ref = CheckForMatch("HELLO", &set);
  Load(ref);

  ScreenSubStimParams part{ref, nullptr, nullptr, nullptr, 0};
  TextSwitching('sIss', 0, &part, 'TEXT');
  EXPECT_EQ(Pair(ref).is_substim, 1);

  ScreenStimParams image{ref, {}};
  TextSwitching('gtst', 0, &image, 'TEXT');
  const TextandAttribsPair& mask = Pair(Pair(ref).mask);
  EXPECT_EQ(image.bit_map.baseAddr, mask.bits.baseAddr) << "drawn masked: the mask's image";

  const Rect area{0, 0, 60, 80};
  GWorldPtr board = nullptr;
  ASSERT_EQ(NewGWorld(&board, 32, &area, nullptr, nullptr, 0), noErr);
  SInt32 at = -1;
  // Now with a world to draw into and a place for the time. The time is the present millisecond,
  // not a coming frame, because nothing goes to the screen.
  part = ScreenSubStimParams{ref, board, nullptr, &at, 0};
  TextSwitching('ds2b', 0, &part, 'TEXT');
  EXPECT_EQ(at, static_cast<SInt32>(GetMillisecs()));
  const PixelTarget t = ResolvePixMap(GetGWorldPixMap(board));
  const std::vector<uint32_t> want = ImageAsPixels(mask.bits);
  std::vector<uint32_t> got;
  // inY names the baseline, so the image's top row lies text_base above 20.
  const SInt16 top = static_cast<SInt16>(20 - mask.text_base);
  for (int v = top; v < top + mask.bits.bounds.bottom; ++v)
    for (int h = 10; h < 10 + mask.bits.bounds.right; ++h) got.push_back(GetPixelValue(t, h, v) & 0xFFFFFF);
  EXPECT_EQ(got, want) << "the mask characters, in the board's world";
  EXPECT_TRUE(AllWhite(Rect{0, 0, 60, 80})) << "nothing reached the window";
  DisposeGWorld(board);
}

TEST_F(TextParts, AFlippedImageIsTheImageMirrored) {
  TextAttributes plain = Monaco9();
  TextAttributes flipped = Monaco9();
  flipped.flip = FLIP_VERTICAL;
  const SInt32 a = CheckForMatch("HELLO", &plain);
  const SInt32 b = CheckForMatch("HELLO", &flipped);
  Load(a);
  Load(b);
  const std::vector<uint32_t> up = ImageAsPixels(Pair(a).bits);
  const std::vector<uint32_t> down = ImageAsPixels(Pair(b).bits);
  // Flipping widens a one-bit image to whole bytes; the letters keep their columns.
  const int w = Pair(a).bits.bounds.right, h = Pair(a).bits.bounds.bottom, wd = Pair(b).bits.bounds.right;
  ASSERT_EQ(Pair(b).bits.bounds.bottom, h);
  ASSERT_GE(wd, w);
  // Row v of the flipped image must equal row h - 1 - v of the plain one: the first against the
  // last. The two widths can differ, so each index uses its own image's row length.
  for (int v = 0; v < h; ++v)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(down[static_cast<size_t>(v) * wd + x], up[static_cast<size_t>(h - 1 - v) * w + x]) << v << "," << x;
}

}  // namespace
