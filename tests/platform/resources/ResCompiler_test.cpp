// The resource compiler: descriptions become the described bytes, and
// mistakes are reported with their line.
#include "ResCompiler.h"

#include "ResourceTestSupport.h"
#include "platform/graphics/icons/CIconFormat.h"

namespace {

using rescomp::CompiledResource;

// Runs a description through the whole path: compiled in memory, written to a file in the test's
// folder, opened and read back through the resource calls. Get asks the current file alone, which
// is the one opened last.
struct ResCompiler : ResourceFolder {
  // Compiles a description and writes it as a resource file; the file is
  // opened, so lookups see it.
  void CompileAndOpen(const std::string& text) {
    std::vector<CompiledResource> out;
    std::vector<std::string> errors;
    // A failed ASSERT here ends only this helper, not the test that called it; the checks after
    // the call still run. The text is compiled from memory, and the name At("test.r") places it in
    // the test's folder.
    ASSERT_TRUE(rescomp::CompileDescription(text, At("test.r"), &out, &errors)) << errors[0];
    ASSERT_TRUE(rescomp::WriteResourceFile(At("out.rsrc"), out, &errors));
    ASSERT_GT(Open("out.rsrc", fsRdPerm), 0);
  }
  static std::vector<uint8_t> Get(ResType type, SInt16 id) { return HandleBytes(Get1Resource(type, id)); }
};

TEST_F(ResCompiler, StringListAndDialogByteForByte) {
  std::vector<CompiledResource> out;
  std::vector<std::string> errors;
  // The description comes from the fixtures folder, but the compiled file goes into the test's own
  // folder.
  ASSERT_TRUE(rescomp::CompileDescriptionFile(std::string(MENTOVA_TEST_FIXTURES) + "/dialog.r", &out, &errors))
      << errors[0];
  ASSERT_TRUE(rescomp::WriteResourceFile(At("dialog.rsrc"), out, &errors));
  ASSERT_GT(Open("dialog.rsrc", fsRdPerm), 0);

  // A count of four, then each string as a length byte and its Mac Roman bytes: é becomes the
  // single byte 0x8E, so "Café" has length 4, and the empty string is a lone 0.
  EXPECT_EQ(Get('STR#', 200), Bytes({0, 4, 3, 'O', 'n', 'e', 4, 'C', 'a', 'f', 0x8E, 0, 2, 0xB9, '3'}));
  EXPECT_EQ(GetResAttrs(Get1Resource('STR#', 200)), resPurgeable);
  EXPECT_NE(Get1NamedResource('STR#', PStr("Test Strings")), nullptr);

  // Numbers are stored high byte first: 1, 94 is 350 and 1, 44 is 300. The fixed part is 20 bytes
  // and the title takes 3, ending at 23, so one zero brings the position word to offset 24.
  EXPECT_EQ(Get('DLOG', 300), Bytes({
                                  0, 40, 0, 50, 0, 140, 1, 94,  // bounds
                                  0, 1,                         // procID
                                  0, 0,                         // invisible, filler
                                  1, 0,                         // goAway, filler
                                  1, 2, 3, 4,                   // refCon
                                  1, 44,                        // items 300
                                  2, 'H', 'i',                  // title
                                  0,                            // to an even offset
                                  0x30, 0x0A,                   // position
                              }));
  // Each item is four zero bytes, its rectangle, type, length and data. "Yes" is odd and gets a
  // padding zero; "^0" is even and gets none. 0x88 is static text (8) with the disabled bit 0x80,
  // and the icon item (32) carries its resource ID, 128, as two bytes of data.
  EXPECT_EQ(Get('DITL', 300), Bytes({
                                  0, 4,  // five items, less one
                                  0, 0, 0, 0, 0, 70, 0, 230, 0, 90, 1, 34, 4, 3, 'Y', 'e', 's', 0,
                                  0, 0, 0, 0, 0, 10, 0, 10, 0, 30, 1, 34, 0x88, 2, '^', '0',
                                  0, 0, 0, 0, 0, 40, 0, 10, 0, 72, 0, 42, 0, 0,
                                  0, 0, 0, 0, 0, 40, 0, 50, 0, 72, 0, 82, 32, 2, 0, 128,
                                  0, 0, 0, 0, 0, 40, 0, 100, 0, 56, 0, 200, 16, 0,
                              }));
}

TEST_F(ResCompiler, MenusCursorsAndIcons) {
  // Row 0 sets its first and last column, once with X and once with @, so both characters must
  // count as a set bit: the row becomes 0x80, 0x01.
  std::string rows16, rows32;
  for (int i = 0; i < 16; ++i) rows16 += i == 0 ? "X..............@\n" : "................\n";
  // Only the last row has set bits, its first eight, so a swapped or shifted row order would show.
  for (int i = 0; i < 32; ++i) rows32 += std::string(i == 31 ? "XXXXXXXX" : "........") + std::string(24, '.') + "\n";
  CompileAndOpen(
      "resource 'MENU' 129\n"
      "  title \"File\"\n"
      "  item \"Open\xE2\x80\xA6\" key O\n"  // the ellipsis is 0xC9
      "  separator\n"
      "  item \"Quit\" key Q style bold mark check disabled\n"
      "end\n"
      "resource 'CURS' 130\n"
      "  hotspot 1 2\n"
      "  data <<END\n" + rows16 + "END\n"
      "end\n"
      "resource 'ICN#' 131\n"
      "  icon <<END\n" + rows32 + "END\n"
      "end\n");
  // The enable flags are bits: bit 0 the menu, bit 1 the first item, and so on. The separator (bit
  // 2) and Quit (bit 3) are off, which leaves 3. After an item's text come icon, key, mark and
  // style: Quit has 'Q', the check mark 0x12 and bold, 1. A zero length ends the list.
  EXPECT_EQ(Get('MENU', 129), Bytes({
                                  0, 129, 0, 0, 0, 0, 0, 0, 0, 0,  // ID, width, height, definition, filler
                                  0, 0, 0, 3,                      // the menu and item 1 enabled
                                  4, 'F', 'i', 'l', 'e',
                                  5, 'O', 'p', 'e', 'n', 0xC9, 0, 'O', 0, 0,
                                  1, '-', 0, 0, 0, 0,
                                  4, 'Q', 'u', 'i', 't', 0, 'Q', 0x12, 1,
                                  0,
                              }));
  const std::vector<uint8_t> curs = Get('CURS', 130);
  // 32 bytes of image, 32 of mask and 4 of hot spot; the hot spot's two numbers keep their written
  // order.
  ASSERT_EQ(curs.size(), 68u);
  EXPECT_EQ(curs[0], 0x80);
  EXPECT_EQ(curs[1], 0x01);
  EXPECT_EQ(curs[32], 0x80) << "without a mask the image is its own mask";
  EXPECT_EQ(std::vector<uint8_t>(curs.begin() + 64, curs.end()), Bytes({0, 1, 0, 2}));
  const std::vector<uint8_t> icn = Get('ICN#', 131);
  // 32 rows of 4 bytes are 128 for the icon, then the same again for the mask. Only an icon is
  // described, so row 31, at byte 124, must appear in both halves.
  ASSERT_EQ(icn.size(), 256u);
  EXPECT_EQ(icn[31 * 4], 0xFF);
  EXPECT_EQ(icn[128 + 31 * 4], 0xFF);
  EXPECT_EQ(icn[0], 0);
}

TEST_F(ResCompiler, ColorIconReadsBackThroughTheIconReader) {
  // Colours get their index in written order: '.' is 0, r is 1, k is 2. The rows and the END lines
  // are indented here, and the indentation does not count as pixels: the bounds checked below are
  // three wide.
  CompileAndOpen(
      "resource 'cicn' 140\n"
      "  color . FFFFFF\n"
      "  color r FF0000\n"
      "  color k 000000\n"
      "  pixels <<END\n"
      "  .rk\n"
      "  kr.\n"
      "  END\n"
      "  mask <<END\n"
      "  XX.\n"
      "  XXX\n"
      "  END\n"
      "end\n");
  const std::vector<uint8_t> bytes = Get('cicn', 140);
  CIconParts c;
  // Read back by the platform's own parser, so the compiler and the reader are held to the same
  // layout.
  ASSERT_TRUE(ParseCIcon(bytes.data(), bytes.size(), &c));
  EXPECT_EQ(c.bounds, (Rect{0, 0, 2, 3}));
  EXPECT_EQ(c.pixelSize, 2) << "three colours fit two bits";
  ASSERT_EQ(c.colors.size(), 3u);
  EXPECT_EQ(c.colors[1].red, 0xFFFF);
  EXPECT_EQ(c.colors[1].green, 0);
  EXPECT_EQ(c.pixRowBytes, 2);
  // Two bits a pixel, filled from the high end: ".rk" is 00 01 10 and two spare bits, 0x18; "kr."
  // is 10 01 00, 0x90. The second byte of each row is padding.
  EXPECT_EQ(c.pixels, Bytes({0x18, 0, 0x90, 0}));  // 00 01 10, 10 01 00
  // One bit a pixel: "XX." is 110, 0xC0. The one-bit image is limited by it: in ".rk" the dark
  // pixels are 011, and masked with 110 they leave 010, 0x40; in "kr." 110 lies wholly inside 111
  // and stays 0xC0.
  EXPECT_EQ(c.mask, Bytes({0xC0, 0, 0xE0, 0}));
  // The one-bit image: the dark pixels inside the mask (red counts as dark).
  EXPECT_EQ(c.bmap, Bytes({0x40, 0, 0xC0, 0}));
}

TEST_F(ResCompiler, TextSoundAndRawBytes) {
  {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the compiler reads it. Binary mode keeps the mix of "\r\n" and "\n" as written.
    std::ofstream(At("included.txt"), std::ios::binary) << "line one\r\nline two\n";
  }
  CompileAndOpen(
      "resource 'TEXT' 150 \"Script.Template\"\n"
      "  text <<END\n"
      "Experiment::\n"
      "  Caf\xC3\xA9\n"
      "END\n"
      "  \"tail\\r\"\n"
      "  file \"included.txt\"\n"
      "end\n"
      "resource 'snd ' 151 \"Correct Beep\"\n"
      "  rate 8000\n"
      "  tone 1000 10\n"
      "  silence 5\n"
      "end\n"
      "resource 'OPTN' 0 \"Options\" preload\n"
      "  hex 0001 02\n"
      "  hex ff\n"
      "end\n"
      "resource 'evnt' 152 \"Text(10)\"\n"
      "  pstring \"Caf\xC3\xA9\" \"\"\n"
      "  short 3 -1 0xFFFF\n"
      "end\n");
  // The three pieces are joined with nothing between them. Block lines keep their indentation,
  // each line end becomes one "\r" whether it was "\n" or "\r\n", and the quoted text brings its
  // own "\r" by escape.
  EXPECT_EQ(Get('TEXT', 150), BytesOf("Experiment::\r  Caf\x8E\rtail\rline one\rline two\r"));
  const std::vector<uint8_t> snd = Get('snd ', 151);
  // 20 bytes of format and command, a 22-byte sound header, then the samples: at 8000 a second, 10
  // ms of tone are 80 and 5 ms of silence 40, together 120.
  ASSERT_EQ(snd.size(), 20u + 22u + 120u);
  EXPECT_EQ(std::vector<uint8_t>(snd.begin(), snd.begin() + 20),
            Bytes({0, 1, 0, 1, 0, 5, 0, 0, 0, 0x80, 0, 1, 0x80, 0x51, 0, 0, 0, 0, 0, 20}));
  // Within the header at offset 20, the sample count is at +4 and the rate at +8. The rate is
  // 16.16 fixed point: 8000 is 0x1F40 with a zero fraction.
  EXPECT_EQ(std::vector<uint8_t>(snd.begin() + 24, snd.begin() + 32), Bytes({0, 0, 0, 120, 0x1F, 0x40, 0, 0}));
  // Samples are unsigned with 0x80 as the middle. At 1000 Hz and 8000 samples a second a period is
  // 8 samples, so sample 2 is at the peak.
  EXPECT_EQ(snd[20 + 22], 0x80) << "a sine starts at the middle";
  EXPECT_GT(snd[20 + 22 + 2], 0xC0) << "a quarter period on";
  // The last sample belongs to the silence, which is the middle value and not 0.
  EXPECT_EQ(snd.back(), 0x80);
  // Hex digits may be grouped freely, and several hex lines add up to one run of bytes.
  EXPECT_EQ(Get('OPTN', 0), Bytes({0, 1, 2, 0xFF}));
  // The empty pstring is one zero byte. -1 and 0xFFFF give the same two bytes, as a short may be
  // written signed or unsigned.
  EXPECT_EQ(Get('evnt', 152), Bytes({4, 'C', 'a', 'f', 0x8E, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(GetResAttrs(Get1Resource('OPTN', 0)), resPreload);
}

// Readers that take a type's resources in file order (the designer
// configuration's extra attributes) see the order they were written in,
// not the order of their IDs or names.
TEST_F(ResCompiler, ResourcesByIndexKeepTheirWrittenOrder) {
  // The data bytes count in written order while the IDs and names do not, so sorting by either
  // would give a wrong byte at some index.
  CompileAndOpen(
      "resource 'expa' 300 \"Zeta\"\n  hex 01\nend\n"
      "resource 'expa' 100 \"Alpha\"\n  hex 02\nend\n"
      "resource 'expa' 200 \"Mid\"\n  hex 03\nend\n");
  ASSERT_EQ(Count1Resources('expa'), 3);
  for (SInt16 i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    Handle h = Get1IndResource('expa', i);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(HandleBytes(h), Bytes({static_cast<uint8_t>(i)}));
  }
}

TEST_F(ResCompiler, MistakesAreReportedByLine) {
  // A fault within a line is reported at that line. One that shows only at the end of a resource,
  // such as a missing "end", bounds or title, is reported at the line that opens the resource, and
  // a wrong or unclosed block at the line that opens the block. Blank lines count too, hence ":4:"
  // for the 'DITL' case.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"junk\n", "test.r:1: expected 'resource'"},
      {"resource 'STR#' 1\n  \"x\"\n", "test.r:1: resource without its 'end'"},
      {"resource 'STR' 1\nend\n", "test.r:1: expected: resource 'TYPE'"},
      {"resource 'STR#' 40000\nend\n", "test.r:1: 40000 is out of range"},
      {"resource 'STR#' 1 \"n\" shiny\nend\n", "test.r:1: unknown attribute 'shiny'"},
      {"\n\nresource 'DITL' 1\n  2 button 0 0 10 10 \"x\"\nend\n", "test.r:4: item 1 expected here"},
      {"resource 'DITL' 1\n  1 button 0 0 10 10\nend\n", "test.r:2: this item needs its text"},
      {"resource 'STR ' 1\n  \"\xE4\xB8\xAD\"\nend\n", "test.r:2: U+4E2D has no Mac Roman character"},
      {"resource 'STR ' 1\n  \"\xC3\"\nend\n", "test.r:2: malformed UTF-8"},
      {"resource 'STR ' 1\n  \"open\nend\n", "test.r:2: unterminated quote"},
      {"resource 'DLOG' 1\n  bounds 0 0 10\n  items 1\nend\n", "test.r:2: 'bounds' takes 4 values"},
      {"resource 'DLOG' 1\n  items 1\nend\n", "test.r:1: a 'DLOG' needs its bounds and its items"},
      {"resource 'TEXT' 1\n  file \"../secret\"\nend\n", "test.r:2: a file is named relative"},
      {"resource 'TEXT' 1\n  text <<END\n  abc\nend\n", "test.r:2: block without its end line 'END'"},
      {"resource 'CURS' 1\n  data <<E\n  X\nE\nend\n", "test.r:2: expected 16 rows, found 1"},
      {"resource 'zzzz' 1\n  hex 0g\nend\n", "test.r:2: '0g' is not a hex byte"},
      {"resource 'zzzz' 1\n  hex 012\nend\n", "test.r:2: an odd number of hex digits"},
      {"resource 'zzzz' 1\n  pstring 12\nend\n", "test.r:2: expected a quoted text"},
      {"resource 'zzzz' 1\n  short 70000\nend\n", "test.r:2: 70000 is out of range"},
      {"resource 'MENU' 1\n  item \"x\"\nend\n", "test.r:1: a 'MENU' needs its title"},
      {"resource 'cicn' 1\n  color ab FFFFFF\nend\n", "test.r:2: a colour is named by one character"},
      {"resource 'STR ' 1\n  \"\\q\"\nend\n", "test.r:2: unknown escape \\q"},
  };
  for (const auto& c : cases) {
    std::vector<CompiledResource> out;
    std::vector<std::string> errors;
    EXPECT_FALSE(rescomp::CompileDescription(c.text, "test.r", &out, &errors)) << c.text;
    ASSERT_FALSE(errors.empty()) << c.text;
    // Only the start of the message is compared, file and line included.
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << "got: " << errors[0];
  }
}

// 400 lines of 99 characters and a line end make 40000 bytes, above the limit of 32767, so the
// compiler must refuse rather than cut the text.
TEST_F(ResCompiler, TextResourcesStayWithinTheirSizeCount) {
  std::string text = "resource 'TEXT' 1\n  text <<END\n";
  for (int i = 0; i < 400; ++i) text += std::string(99, 'x') + "\n";
  text += "END\nend\n";
  std::vector<CompiledResource> out;
  std::vector<std::string> errors;
  EXPECT_FALSE(rescomp::CompileDescription(text, "big.r", &out, &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("at most 32767 bytes"), std::string::npos);
}

// Both descriptions add to the same list and compile without error; the clash of type and ID is
// found only when the list is written.
TEST_F(ResCompiler, DuplicatesAcrossDescriptionsWriteNothing) {
  std::vector<CompiledResource> out;
  std::vector<std::string> errors;
  ASSERT_TRUE(rescomp::CompileDescription("resource 'STR ' 5\n \"a\"\nend\n", "a.r", &out, &errors));
  ASSERT_TRUE(rescomp::CompileDescription("\nresource 'STR ' 5\n \"b\"\nend\n", "b.r", &out, &errors));
  EXPECT_FALSE(rescomp::WriteResourceFile(At("dup.rsrc"), out, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "b.r:2: 'STR ' 5 is already described at a.r:1");
  // The refusal must come without leaving an output file behind.
  EXPECT_FALSE(std::filesystem::exists(At("dup.rsrc")));
}

}  // namespace
