// The attribute parsers of screen stimuli: position tokens, positions,
// faces, transfer modes, colours, depths and feature keywords.
#include "stimuli/screen/device/ScreenParsers.h"

#include "ScreenTestSupport.h"
#include "stimuli/screen/device/Features.h"
#include "runtime/devices/SharedTokenizer.h"

namespace {

using ScreenParsers = ScreenTest;

// A row gives the token and the number and kind it must yield. A word sets the kind and leaves the
// number at 0; c123 counts as a centre word despite its digits, while x9 is neither a number nor a
// position word and ends as 0 pixels.
TEST_F(ScreenParsers, APositionTokenGivesANumberAndAKind) {
  struct Case {
    const char* token;
    SInt16 where, kind;
  } cases[] = {
      {"120", 120, POS_PIXELS}, {"50%", 50, POS_PERCENT}, {"-7", -7, POS_PIXELS},  {"Center", 0, POS_CENTER},
      {"c", 0, POS_CENTER},     {"c123", 0, POS_CENTER},  {"right", 0, POS_TRAILING}, {"Bottom", 0, POS_TRAILING},
      {"left", 0, POS_LEADING}, {"Top", 0, POS_LEADING},  {"x9", 0, POS_PIXELS},
  };
  for (const Case& c : cases) {
    // Both start at 99, a value no row expects, so an output left unwritten fails the comparison.
    SInt16 where = 99, kind = 99;
    ScreenFigureNumberOrPos(c.token, &where, &kind, 5, 3);
    EXPECT_EQ(where, c.where) << c.token;
    EXPECT_EQ(kind, c.kind) << c.token;
  }
  SInt16 where = 99, kind = 99;
  // With no token the last two arguments come back unchanged, 5 as the number and 3 as the kind.
  ScreenFigureNumberOrPos(nullptr, &where, &kind, 5, 3);
  EXPECT_EQ(where, 5);
  EXPECT_EQ(kind, 3);
  // Without a number to fill, a number token takes the default kind.
  ScreenFigureNumberOrPos("12", nullptr, &kind, 0, 2);
  EXPECT_EQ(kind, 2);
}

TEST_F(ScreenParsers, APositionReadsSixTokensInOrder) {
  {
    char text[] = "10 20";
    PositionRecord pos{};
    ReadPosition(text, &pos, 0, 0);
    // The horizontal call has used up both tokens, so the vertical call finds none and ends with
    // 0, centred and aligned by the centre.
    ReadPosition(text, &pos, 0, 1);
    EXPECT_EQ(pos.inX, 10);
    EXPECT_EQ(pos.h_pos, POS_PIXELS);
    EXPECT_EQ(pos.h_rel, 0) << "20 is taken as the reference word";
    EXPECT_EQ(pos.inY, 0);
    EXPECT_EQ(pos.v_pos, POS_CENTER);
    EXPECT_EQ(pos.v_align, POS_CENTER);
  }
  {
    char text[] = "25% Portside left 40 Parent bottom";
    PositionRecord pos{};
    ReadPosition(text, &pos, 0, 0);
    // The same text is passed again, yet reading goes on at the fourth token because the third
    // argument is 0. The last argument picks the axis: 25% Portside left fill the horizontal one,
    // 40 Parent bottom the vertical one.
    ReadPosition(text, &pos, 0, 1);
    EXPECT_EQ(pos.inX, 25);
    EXPECT_EQ(pos.h_pos, POS_PERCENT);
    EXPECT_EQ(pos.h_rel, 1) << "a word that only begins with the port word counts";
    EXPECT_EQ(pos.h_align, POS_LEADING);
    EXPECT_EQ(pos.inY, 40);
    EXPECT_EQ(pos.v_rel, 2);
    EXPECT_EQ(pos.v_align, POS_TRAILING);
  }
  {
    // A fresh start for the vertical axis reads the first token again.
    char text[] = "30 Box right";
    PositionRecord pos{};
    ReadPosition(text, &pos, 1, 0);
    ReadPosition(text, &pos, 1, 1);
    EXPECT_EQ(pos.inY, 30);
    EXPECT_EQ(pos.v_rel, 0);
  }
}

TEST_F(ScreenParsers, FacesAndModes) {
  UInt8 face = 0;
  ReadStyleFace("bold italic", &face);
  EXPECT_EQ(face, 3);
  // The variable still holds 3 from the call before, so the bits of 7 include those two; the calls
  // depend on their order.
  ReadStyleFace("Heavy Underline", &face);
  EXPECT_EQ(face, 7);
  ReadStyleFace("5 bold", &face);
  // A leading number replaces the face held before: merged into the old 7, the 5 would have stayed
  // 7.
  EXPECT_EQ(face, 5);
  ReadStyleFace("plain", &face);
  EXPECT_EQ(face, 0);

  UInt8 mode = 9;
  ReadStyleMode("xor", &mode);
  EXPECT_EQ(mode, 2);
  ReadStyleMode("InvertErase", &mode);
  EXPECT_EQ(mode, 7);
  // Mode words must match as a whole, unlike the port word of a position, where Portside is
  // enough. The 7 left by the call before is overwritten with 0, not kept.
  ReadStyleMode("Xorish", &mode);
  EXPECT_EQ(mode, 0) << "a word that only begins with a mode word";
  ReadStyleMode("3", &mode);
  EXPECT_EQ(mode, 3);
}

TEST_F(ScreenParsers, ColoursAreThreeUnsignedNumbersOrAColourWord) {
  // A result of 1 does not mean that the colour is unusable: black gives 1 with its right value,
  // and 100 200 gives 1 with the missing blue as 0. Numbers are held to 0..65535, so 70000 becomes
  // 65535 and -3 becomes 0.
  struct Case {
    const char* text;
    RGBColor color;
    SInt16 result;
  } cases[] = {
      {"65535 0 0", {65535, 0, 0}, 0},
      {"0 65535 32768", {0, 65535, 32768}, 0},
      {"70000 -3 5", {65535, 0, 5}, 0},
      {"yellow", {65535, 65535, 0}, 0},
      {"CYAN", {0, 65535, 65535}, 0},
      {"white", {65535, 65535, 65535}, 0},
      {"black", {0, 0, 0}, 1},
      {"", {0, 0, 0}, 1},
      {"100 200", {100, 200, 0}, 1},
  };
  for (const Case& c : cases) {
    RGBColor color{1, 2, 3};
    EXPECT_EQ(ReadStyleColor(c.text, &color), c.result) << c.text;
    EXPECT_EQ(color, c.color) << c.text;
  }
  RGBColor color{1, 2, 3};
  EXPECT_EQ(ReadStyleColor(nullptr, &color), 1);
  EXPECT_EQ(color, (RGBColor{0, 0, 0}));
}

TEST_F(ScreenParsers, ADepthTheScreenCannotShowIsReplacedByTheScreenDepth) {
  Qor_colorDepth = 32;
  SInt16 depth = 0;
  SetDepthVar(&depth, "24");
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(messages.count(), 0u);
  // 3 is below the screen's 32 bits but is no depth a screen has, and 64 is too deep; both end as
  // 32 with one warning.
  for (const char* text : {"3", "64"}) {
    messages.clear();
    SetDepthVar(&depth, text);
    EXPECT_EQ(depth, 32) << text;
    ASSERT_EQ(messages.count(), 1u) << text;
    EXPECT_EQ(messages.last().icon, 2);
    EXPECT_EQ(messages.last().header, "Screen Warning");
    EXPECT_EQ(messages.last().defaultCode, MSG_OK);
  }
  Qor_colorDepth = 8;
  messages.clear();
  depth = 4;
  SetDepthVar(&depth, "none");
  EXPECT_EQ(depth, 4) << "no number keeps the value";
  SetDepthVar(&depth, "16");
  EXPECT_EQ(depth, 8) << "deeper than the screen";
  EXPECT_EQ(messages.count(), 1u);
}

TEST_F(ScreenParsers, MinDepthIndexesTheColours) {
  // The pairs sit on both sides of each limit, 2 to the power of the depth: 16 colours fit 4 bits,
  // but 17 need 8, the next depth there is. No colours at all still need 1 bit.
  const std::pair<SInt32, SInt16> cases[] = {{0, 1},   {1, 1},   {2, 1},    {3, 2},     {4, 2},     {5, 4},
                                             {16, 4},  {17, 8},  {256, 8},  {257, 16},  {65536, 16}, {65537, 32}};
  for (auto [n, depth] : cases) EXPECT_EQ(MinDepth(n), depth) << n;
}

TEST_F(ScreenParsers, FeatureKeywordsSetTheirBits) {
  // Keywords are found anywhere in the text, whatever the case or separators, so XCLEAR_MASKEDX
  // still sets 0x0008. NONE overrules a keyword beside it, and the six keywords of the long row
  // give the six bits of 0x1B03.
  const std::pair<const char*, SInt16> cases[] = {
      {"KEEP_PICT PICT_ACTUAL_SIZE", 0x0404},
      {"copy_or", 0x0080},
      {"COPY_OR OVERLAY", 0x0080},
      {"NONE CLEAR_MASKED", 0},
      {"plain", 0},
      {"INVERT_BUF,DEGRADE_BUF;STAY_PUT FOLLOW DRAW_MASKED DEFAULT_COLORS", 0x1B03},
      {"XCLEAR_MASKEDX", 0x0008},
  };
  for (auto [text, bits] : cases) {
    // All bits start set, so the parser has to assign the result; adding bits to the old value
    // would leave -1.
    SInt16 feature = -1;
    read_features(text, &feature);
    EXPECT_EQ(feature, bits) << text;
  }
}

TEST_F(ScreenParsers, TheSharedTokenizerCutsInPlaceAndKeepsItsPosition) {
  // The leading blank and the doubled tab must not produce empty tokens. The text is a writable
  // array because the tokenizer stores its end marks in it.
  char text[] = " one,two\t\tthree ";
  EXPECT_STREQ(SharedToken(text, " ,\t"), "one");
  EXPECT_STREQ(SharedToken(nullptr, " ,\t"), "two");
  EXPECT_STREQ(text + 5, "two") << "the separator after a token becomes its end";
  EXPECT_STREQ(SharedToken(nullptr, " ,\t"), "three");
  EXPECT_EQ(SharedToken(nullptr, " ,\t"), nullptr);
  EXPECT_EQ(SharedToken(nullptr, " ,\t"), nullptr) << "a used-up text stays used up";
}

}  // namespace
