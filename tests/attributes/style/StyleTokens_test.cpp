// Styles in the script: the five tokens written and read back, where each
// part lives (the "Style" attribute, the edited attribute, one attribute per
// part), and numbers beyond 16 bits.
#include "attributes/style/StyleTokens.h"
#include "builder_core/values/RelatedAttribs.h"

#include "platform/graphics/text/FontMap.h"
#include "platform/menus/Menu.h"
#include "script/values/AttribLocation.h"
#include "script/values/evaluator/EvaluatorTestSupport.h"

namespace {

// Writes styles into script entries and reads them back without opening any dialog. The code under
// test works on shared state in sty: the menus, which turn names into item numbers and back, and
// rec, which points at this fixture's record. Read fills record.style from an entry, and
// WriteStyleToScript stores record.style into one. A test chooses the edited part through dmode,
// position and the attrib argument, which together decide whether a part is a token or an
// attribute. The menus must be loaded before any of this, and rec is cleared before they are
// released.
struct StyleTokensTest : EvaluatorTest {
  void SetUp() override {
    EvaluatorTest::SetUp();
    StyLoadMenus();
    // A fatal failure in SetUp keeps the test body from running, so FontItem never counts the
    // items of a missing menu.
    ASSERT_NE(sty::colors, nullptr);
    ASSERT_NE(sty::modes, nullptr);
    ASSERT_NE(sty::fonts, nullptr);
    record = AttribsRec{};
    record.dmode = setStyle;
    sty::rec = &record;
  }
  void TearDown() override {
    sty::rec = nullptr;
    StyReleaseMenus();
    EvaluatorTest::TearDown();
  }
  // Finds a font's menu item by its exact name, counting from 1, so no test depends on the order
  // of the fonts. It returns 0, which is no item, when the name is absent.
  static short FontItem(const char* name) {
    for (short i = 1; i <= CountMenuItems(sty::fonts); ++i) {
      Str255 s;
      GetMenuItemText(sty::fonts, i, s);
      if (std::string(reinterpret_cast<char*>(s + 1), s[0]) == name) return i;
    }
    return 0;
  }
  // Reads `ref` as a whole style from its own tokens.
  StimulusStyle Read(EntryRef* ref, short attrib = 0) {
    // The attrib flag goes into the record as well as the call. The result is a copy, so later
    // changes to record.style leave it alone.
    record.writeAttr = attrib;
    StyReadStyleFromScript(ref, attrib, record.builder, nullptr, 1);
    return record.style;
  }
  // The marker text tells a missing attribute from one that exists with an empty token.
  std::vector<std::string> AttrValues(EntryRef* ref, const char* name) {
    EntryRef* a = LocateAttrib(ref, name);
    return a ? ValuesOf(a) : std::vector<std::string>{"<none>"};
  }

  AttribsRec record{};
};

// Bit 0 is Bold and bit 7 is Invert, and each word is followed by a space. 0x60 is 0x20 + 0x40,
// which gives Condense and Extend.
TEST_F(StyleTokensTest, FaceWordsFollowTheBitOrder) {
  struct Case {
    short face;
    const char* words;
  };
  const Case cases[] = {
      {0, ""}, {0x03, "Bold Italic "}, {0x80, "Invert "}, {0xFF, "Bold Italic Underline Outline Shadow Condense Extend Invert "},
      {0x60, "Condense Extend "},
  };
  for (const Case& c : cases) {
    char buffer[256];
    WriteStyleFace(c.face, buffer);
    EXPECT_STREQ(buffer, c.words) << c.face;
  }
}

// Three numbers make a defined colour, in signed or unsigned form: -1 and 65535 are the same 16
// bits. Names ignore case, and a text that is neither gives black with the default item.
TEST_F(StyleTokensTest, ColoursReadByNumbersOrNames) {
  struct Case {
    const char* text;
    RGBColor color;
    short item;
  };
  const Case cases[] = {
      {"-1 -32768 0", {65535, 32768, 0}, defineItem},
      {"65535 32768 0", {65535, 32768, 0}, defineItem},
      {"bLuE", {0, 0, 65535}, blueItem},
      {"WHITE", {65535, 65535, 65535}, whiteItem},
      {"black", {0, 0, 0}, blackItem},
      {"magenta", {65535, 0, 65535}, magentaItem},
      {"Default", {0, 0, 0}, defaultItem},
      {"blue green", {0, 0, 0}, defaultItem},
      {"12 34", {12, 34, 0}, defaultItem},  // the numbers read stay, the item does not change
      // Beyond 16 bits a number clamps to the pattern's ends instead of wrapping.
      {"70000 -40000 5", {65535, 32768, 5}, defineItem},
  };
  for (const Case& c : cases) {
    // Both results start at values no case expects, so one left unset shows up. For 12 34 the blue
    // component must become 0 and not stay 1.
    RGBColor color{1, 1, 1};
    short item = -1;
    StyReadStyleColor(c.text, &color, &item);
    EXPECT_EQ(color, c.color) << c.text;
    EXPECT_EQ(item, c.item) << c.text;
  }
  RGBColor color{1, 1, 1};
  short item = -1;
  StyReadStyleColor(nullptr, &color, &item);
  EXPECT_EQ(color, RGBColor{});
  EXPECT_EQ(item, defaultItem);
}

// Reads three entries into the same record. The second has an unknown font and colour and still
// gives Chicago and the default item, so a read starts from the defaults and not from the style
// before it.
TEST_F(StyleTokensTest, AWholeStyleIsReadFromTheEditedTokens) {
  EntryRef* e = Entry("Text", "geneva 18 129 xor yellow");
  StimulusStyle s = Read(e);
  EXPECT_EQ(s.whichFont, FontItem("Geneva")) << "font names ignore case";
  EXPECT_EQ(s.font, kFontIDGeneva);
  EXPECT_EQ(s.size, 18);
  // 129 is 0x81, the Bold bit 0x01 plus the Invert bit 0x80. Written as words, as in the next
  // entry, Invert is passed over and only 0x01 remains.
  EXPECT_EQ(s.face & 0xFF, 0x81) << "a number gives bold with invert";
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(s.colorItem, yellowItem);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.sample + 1), s.sample[0]), "Stimulus");

  // Unknown texts keep the defaults; face words never set the invert bit.
  s = Read(Entry("Odd", "Nowhere 70000 \"Invert Bold\" 3 purple\rSample: \"Hello there\""));
  EXPECT_EQ(s.whichFont, FontItem("Chicago"));
  EXPECT_EQ(s.size, 32767) << "beyond 16 bits the size clamps";
  EXPECT_EQ(s.face, 0x01);
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.colorItem, defaultItem);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.sample + 1), s.sample[0]), "Hello there");

  s = Read(Entry("Empty", ""));
  EXPECT_EQ(s.size, 12);
  EXPECT_EQ(s.mode, 8);
  EXPECT_EQ(s.face, 0);
}

TEST_F(StyleTokensTest, WrittenStylesReadBackTheSame) {
  EntryRef* e = Entry("Text", "x");
  record.style.whichFont = FontItem("Times");
  record.style.size = 24;
  record.style.face = 0x03;
  record.style.mode = 1;
  record.style.colorItem = defineItem;
  record.style.color = RGBColor{65535, 32768, 0};
  // The entry starts with a single token, so the write has to extend it to five.
  WriteStyleToScript(e, 0, 1);
  EXPECT_EQ(ValuesOf(e), (std::vector<std::string>{"Times", "24", "Bold Italic ", "Or", "-1 -32768 0"}));
  const StimulusStyle written = record.style;
  // The record is emptied before reading, so matching values can only come from the script.
  record.style = StimulusStyle{};
  const StimulusStyle s = Read(e);
  EXPECT_EQ(s.whichFont, written.whichFont);
  EXPECT_EQ(s.size, 24);
  EXPECT_EQ(s.face, 0x03);
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.colorItem, defineItem);
  EXPECT_EQ(s.color, written.color);

  record.style.face = 0;
  // The record still holds the orange components read above. The name Blue in the script shows
  // that the item decides what is written, and the components count only for a defined colour.
  record.style.colorItem = blueItem;
  WriteStyleToScript(e, 0, 1);
  EXPECT_EQ(ValuesOf(e), (std::vector<std::string>{"Times", "24", "", "Or", "Blue"})) << "face 0 is an empty token";
  EXPECT_EQ(Read(e).colorItem, blueItem);
}

// With the attrib flag set the style belongs in a Style attribute. Reading an entry without one
// gives defaults and does not create it; only the write does, and the entry's own token then
// serves as the sample.
TEST_F(StyleTokensTest, WithAttribTheWholeStyleLivesInStyle) {
  EntryRef* e = Entry("Text", "Hello\rWidth: 3");
  StimulusStyle s = Read(e, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.sample + 1), s.sample[0]), "Stimulus")
      << "no Style: nothing read";
  EXPECT_EQ(AttrValues(e, "Style"), std::vector<std::string>{"<none>"});
  record.style.whichFont = FontItem("Monaco");
  WriteStyleToScript(e, 1, 1);
  EXPECT_EQ(AttrValues(e, "Style"), (std::vector<std::string>{"Monaco", "12", "", "PatCopy", "Default"}))
      << "the first write adds the attribute with five tokens";
  EXPECT_EQ(ValuesOf(e), std::vector<std::string>{"Hello"}) << "the entry's own tokens stay";
  record.style = StimulusStyle{};
  s = Read(e, 1);
  EXPECT_EQ(s.whichFont, FontItem("Monaco"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.sample + 1), s.sample[0]), "Hello")
      << "the sample is the token of the entry holding Style";
}

// First edits a face by position, then a colour by attribute, to show where each part is written
// and which attributes are created on the way.
TEST_F(StyleTokensTest, OnePartGoesWhereItsAttributeOrPositionSays) {
  // "Pos 2" without "Attrib": the face is token 2 of the edited entry; the
  // size has its own attribute and is written there; the others have none.
  EntryRef* e = Entry("Text", "a b Bold d e\rSize: 14\rMode: 1");
  record.dmode = setFace;
  record.position = 2;
  StimulusStyle s = Read(e);
  EXPECT_EQ(s.face, 0x01);
  EXPECT_EQ(s.size, 14);
  EXPECT_EQ(s.mode, 1);
  record.style.face = 0x04;
  record.style.size = 9;
  WriteStyleToScript(e, 0, 1);
  EXPECT_EQ(ValuesOf(e), (std::vector<std::string>{"a", "b", "Underline ", "d", "e"}));
  EXPECT_EQ(AttrValues(e, "Size"), std::vector<std::string>{"9"});
  // Mode was not edited, yet its 1 comes back as the name Or: parts that have an attribute are
  // written again from the record.
  EXPECT_EQ(AttrValues(e, "Mode"), std::vector<std::string>{"Or"});
  for (const char* missing : {"Font", "Face", "Color", "Style"})
    EXPECT_EQ(AttrValues(e, missing), std::vector<std::string>{"<none>"}) << missing;

  // With "Attrib" every part is an attribute; the edited one is made.
  EntryRef* f = Entry("Other", "x\rStyle: Times 18 Italic Xor Red");
  record.dmode = setColor;
  record.position = 0;
  s = Read(f, 1);
  EXPECT_EQ(s.whichFont, FontItem("Times")) << "the whole style is read first";
  EXPECT_EQ(s.colorItem, redItem);
  record.style.colorItem = greenItem;
  WriteStyleToScript(f, 1, 1);
  EXPECT_EQ(AttrValues(f, "Color"), std::vector<std::string>{"Green"});
  EXPECT_EQ(AttrValues(f, "Font"), std::vector<std::string>{"<none>"});
  // Italic without a trailing space shows that Style was left untouched. The new colour lives in
  // the Color attribute, although the old one was read from Style.
  EXPECT_EQ(AttrValues(f, "Style"), (std::vector<std::string>{"Times", "18", "Italic", "Xor", "Red"}));
  EXPECT_EQ(ValuesOf(f), std::vector<std::string>{"x"});
}

TEST_F(StyleTokensTest, TheBuilderLookupFindsRelatedAttributes) {
  EntryRef* related = Entry("Related", "Courier");
  // The lambda captures nothing, so it reaches the entry through a static variable.
  static EntryRef* answer = nullptr;
  answer = related;
  sty::relatedAttrib = [](EntryRef*, const char* name) -> EntryRef* {
    return std::string(name) == "Font" ? answer : nullptr;
  };
  EntryRef* e = Entry("Text", "x\rFont: Times");
  record.dmode = setSize;
  record.builder = 1;
  const StimulusStyle s = Read(e, 1);
  sty::relatedAttrib = LocateRelatedAttrib;
  EXPECT_EQ(s.whichFont, FontItem("Courier")) << "the builder's attribute, not the owner's";
}

}  // namespace
