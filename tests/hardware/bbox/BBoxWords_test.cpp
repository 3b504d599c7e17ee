// The box's texts: condition words into mask words, light and line texts
// into stimulus words and back, and the exclusive keyword search under
// both.
#include "BBoxTestSupport.h"

namespace {

// The keywords are the module's texts, loaded at its 'INIT'.
class BBoxWordsTest : public BBoxTest {};

// The result joins the values of the words found, here 1 and 2. A LINE1 that begins a LINE1_OFF
// counts for the longer word alone, so LINE1_OFF gives 2 and not 3. In LINE1_OFFLINE1 the second
// LINE1, at offset 9, starts no LINE1_OFF and adds its 1, which makes 3 without a space between
// the words.
TEST(BBoxSearchExclusive, TheFirstWordCountsOnlyWhereTheSecondDoesNotStart) {
  const struct {
    const char* text;
    SInt16 result;
  } cases[] = {
      {"LINE1", 1},
      {"LINE1_OFF", 2},
      {"LINE1 LINE1_OFF", 3},
      {"LINE1_OFF LINE1", 3},
      {"LINE1_OFF LINE1_OFF", 2},
      {"LINE1_OFFLINE1", 3},
      {"", 0},
      {"LINE2", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(search_exclusive("LINE1", 1, "LINE1_OFF", 2, c.text), c.result) << c.text;
}

// The low byte of a mask holds the on or down transitions, the high byte the off or up ones of the
// same lines: LINE4 is 0x0008 and LINE4_OFF is 0x0008 << 8 = 0x0800. Words in one text are joined
// bit by bit, so a repeated LINE4_OFF stays 0x0800, and a plain number joins in too: 3 with LINE5
// (0x10) gives 0x0013. Unknown words add nothing.
TEST_F(BBoxWordsTest, ConditionsBecomeMaskWords) {
  const struct {
    const char* condition;
    UInt16 mask;
  } cases[] = {
      {"BUTTON1", 0x0001},      {"BUTTON1_UP", 0x0100},      {"BUTTON1_BOTH", 0x0101},
      {"BUTTON1_DOWN", 0x0001}, {"button2_up", 0x0200},      {"BUTTON3 BUTTON3_UP", 0x0404},
      {"VOICE", 0x0040},        {"VOICE_END", 0x4000},       {"VOICE_BOTH", 0x4040},
      {"ANY", 0x00FF},          {"ANY_DOWN", 0x00FF},        {"ANY_UP", 0xFF00},
      {"ANY_BOTH", 0xFFFF},     {"LINE4", 0x0008},           {"LINE4_ON", 0x0008},
      {"LINE4_OFF", 0x0800},    {"LINE4 LINE4_OFF", 0x0808}, {"LINE4_OFF LINE4_OFF", 0x0800},
      {"LINE4_BOTH", 0x0808},   {"LINE8_OFF", 0x8000},       {"3 LINE5", 0x0013},
      {"RELEASE1", 0x0100},     {"RELEASE2", 0x0200},        {"", 0},
      {"nothing known", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<UInt16>(BBoxMaskWord(c.condition)), c.mask) << c.condition;
}

// Every word the setup dialog writes reads back as its row of the table.
TEST_F(BBoxWordsTest, EachDialogWordIsItsRow) {
  for (short i = 0; i < kBBoxWordCount; ++i) {
    const BBoxWord& w = kBBoxWords[i];
    UInt16 expected = 0;
    if (w.transition & 1) expected |= w.lines;
    if (w.transition & 2) expected |= static_cast<UInt16>(w.lines << 8);
    EXPECT_EQ(static_cast<UInt16>(BBoxMaskWord(w.word)), expected) << w.word;
  }
}

TEST_F(BBoxWordsTest, EqualConditionsShareOneMaskAndItsActions) {
  UseExperiment();
  SInt16 fields = 0;
  Handle templ = nullptr;
  Ptr buffer = nullptr;
  ASSERT_EQ(BBoxIDEVConnect(nullptr, &templ, &buffer, &fields), 1);
  EXPECT_NE(templ, nullptr) << "\"BBox Data Template\"";
  EXPECT_EQ(buffer, reinterpret_cast<Ptr>(&last_bbox_response));
  EXPECT_EQ(fields, 1);
  const SInt32 a = MakeBBoxMask("BUTTON1", nullptr);
  const SInt32 b = MakeBBoxMask("button1_down", nullptr);
  const SInt32 c = MakeBBoxMask("BUTTON2", nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  // Only the addresses matter here: they stand for two different actions.
  static char one, two;
  AddBBoxMaskAction(a, &one, 0);
  // Since a and b are the same mask, this adds an action it already has. The count of 2 below
  // shows that it is kept once.
  AddBBoxMaskAction(b, &one, 0);
  AddBBoxMaskAction(b, &two, 0);
  const auto* mask = static_cast<BBoxMask*>(GetFromList(BBoxMaskList, static_cast<SInt16>(a)));
  EXPECT_EQ(mask->actions->count, 2);
  messages.clear();
  // The mask list still exists from the first connect, so this one must report exactly one
  // message.
  BBoxIDEVConnect(nullptr, &templ, &buffer, &fields);
  EXPECT_EQ(messages.count(), 1u) << "connected twice";
  EXPECT_NE(messages.last().text.find("!BBoxMaskList"), std::string::npos);
}

// Lights and lines share the bits of one 16-bit word, with the off texts in the high byte. Numbers
// join the keywords, so ALL 256 is 0x00FF with 0x0100, and -1 keeps only its low 16 bits, 0xFFFF.
TEST_F(BBoxWordsTest, TextsBecomeStimulusWords) {
  const struct {
    const char* text;
    SInt32 word;
  } cases[] = {
      {"LIGHT1 LIGHT3_OFF", 0x0401},
      {"ALL_OFF", 0xFF00},
      {"ALL", 0x00FF},
      {"ALL 256", 0x01FF},
      {"light2", 0x0002},
      {"LIGHT1 LINE5_OFF", 0x1001},
      {"LINE2", 0x0002},
      {"LIGHT1_OFF+8", 0x0108},
      {"2056", 0x0808},
      {"LIGHT1+LIGHT2", 0x0003},
      {"", 0},
      {"-1", 0xFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(parseBBoxStim(c.text), c.word) << c.text;
  // LIGHT1 starts at offset 301 here, beyond what is read, so the word stays 0.
  const std::string longer = std::string(300, 'X') + " LIGHT1";
  EXPECT_EQ(parseBBoxStim(longer.c_str()), 0) << "only the first 255 characters are read";
}

// Bits without a light text of their own are gathered into one decimal number at the end. 0x0808
// has no named light and becomes 8 + 2048 = 2056, while 0x0108 splits into LIGHT1_OFF and 8.
TEST_F(BBoxWordsTest, StimulusWordsBecomeTextsThatReadBack) {
  const struct {
    SInt32 word;
    const char* text;
  } cases[] = {{0x0108, "LIGHT1_OFF+8"},
               {0x0003, "LIGHT1+LIGHT2"},
               {0x0808, "2056"},
               {0x1001, "LIGHT1+4096"},
               {0x0700, "LIGHT1_OFF+LIGHT2_OFF+LIGHT3_OFF"},
               {0, ""}};
  for (const auto& c : cases) {
    char text[kStimStringSize];
    OSplitStimRefNumParams split{c.word, text, nullptr};
    BBoxSplitStimRefNum(0, &split, 0);
    EXPECT_STREQ(text, c.text);
  }
  // Walks through all 65536 words, including 0, whose empty text must read back as 0. The
  // assertion ends the loop at the first mismatch instead of reporting thousands.
  for (SInt32 word = 0; word <= 0xFFFF; ++word) {
    char text[kStimStringSize];
    BBoxStimText(word, text);
    ASSERT_EQ(parseBBoxStim(text), word) << text;
  }
}

}  // namespace
