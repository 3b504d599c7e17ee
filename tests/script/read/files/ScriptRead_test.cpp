// Reading script files into config strings: cutting, line ends, long
// lines, quoted runs, includes and their marks, auto-appended scripts and
// TEXT resources.
#include <cstring>
#include <random>

#include "ScriptFileFixture.h"
#include "editor/live/ScriptEditorHooks.h"
#include "foundations/files/TextPseudoFile.h"
#include "platform/memory/Memory.h"
#include "platform/text/PascalStrings.h"

namespace {

using Strings = std::vector<std::string>;

// Even the smallest script ends in a null slot. The header stands in slot 0 and the null in slot
// 1.
TEST_F(ScriptFileTest, AFileOfOnlyAHeaderLineGivesTwoSlots) {
  Write("main.txt", Header());
  ASSERT_NE(Open("main.txt"), nullptr);
  // NumConfigStrings is the index of the last slot, not the number of slots, so two slots give 1.
  EXPECT_EQ(NumConfigStrings, 2 - 1);
  EXPECT_EQ(Slots(), (Strings{Header(), kNull}));
  EXPECT_EQ(scriptStringCount, 1);
  EXPECT_EQ(NumConfigLocations, 1);
  // Blocks are numbered from 1 but slots from 0, so block 1 begins at slot 0.
  EXPECT_EQ(ConfigLocations[1], 0);
  EXPECT_EQ(ConfigHere, 1);
  EXPECT_EQ(configDirty, 0);
  EXPECT_TRUE(seen().empty());
}

// Lines with "::" and the "#>" marker start a new string. The comment line has neither, so it
// stays in the header's string, and the single-colon lines stay with the entry above them. The
// empty line is kept as a second CR behind T1, so no text is lost by the cutting.
TEST_F(ScriptFileTest, EntriesMarkersAndTheHeadCutIntoStrings) {
  Write("main.txt", Script({"# a comment", "Exp::", "\tGroups: G1", "#> Trials", "T1:: x", "", "T2::"}) +
                        "\tAttr: last");
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header() + "# a comment\r", "Exp::\r\tGroups: G1\r", "#> Trials\r",
                              "T1:: x\r\r", "T2::\r\tAttr: last", kNull}));
  EXPECT_EQ(scriptStringCount, 5);
  // Without includes a block is one string, so block k begins at slot k - 1.
  for (SInt16 k = 1; k <= NumConfigLocations; k++) {
    EXPECT_EQ(ConfigLocations[k], k - 1);
    EXPECT_EQ(ConfigUpdates[k], 0);
  }
}

// Every line end form reads the same; CR LF is one line end, not a line
// and an empty one.
TEST_F(ScriptFileTest, CrLfAndCrLfLineEndsReadAlike) {
  // The header is put together by hand, without its CR, because its own line end has to vary with
  // the others.
  const std::string header = std::string("#Mentova Script ") + GlobalString(sc_Version);
  // Whatever the file uses, the strings hold CR. The doubled line end after "A:: 1" must give
  // exactly two CRs; CR LF counted as two ends would give four.
  const Strings expected{header + "\r", "A:: 1\r\r", "B:: 2\r", kNull};
  for (const char* end : {"\r", "\n", "\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    Write("main.txt", header + end + "A:: 1" + end + end + "B:: 2" + end);
    ScriptRec* s = Open("main.txt");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Slots(), expected);
    // The script is closed inside the loop so that the next form is not read while this one is
    // still open.
    Close(s);
  }
}

// No CR is added at the end of a disk file, so B's string stops at its last letter. TEXT resources
// differ: they gain one CR, as the tests further down expect.
TEST_F(ScriptFileTest, TheLastLineWithoutALineEndIsKeptUnchanged) {
  Write("main.txt", Header() + "A:: 1\rB:: two words");
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: 1\r", "B:: two words", kNull}));
}

// The reader's get procedure, recording the buffer sizes it was given.
std::vector<int> sizesAsked;
// It has the form CLoadFromDisk expects of a get procedure and hands on the size unchanged, so
// what is read is the same as with Qor_Fgets itself.
char* RecordingGets(char* buffer, int size, FILE* f) {
  sizesAsked.push_back(size);
  return Qor_Fgets(buffer, size, f);
}

// A get that fills the buffer may have stopped in the middle of a line. Here the line fits to the
// last place: 499 characters and the closing NUL make 500. The reader must then go back and read
// the line again with more room, and still give it once.
TEST_F(ScriptFileTest, ALineThatFillsTheBufferIsReadAgainWhole) {
  // 498 characters and the CR make 499, exactly the first buffer's room.
  const std::string line = "A::" + std::string(495, 'x');
  ASSERT_EQ(line.size() + 1, 499u);
  Write("main.txt", line + "\rB:: 1\r");
  FILE* f = std::fopen((dir + "/main.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  // CLoadFromDisk is called directly, without opening a script, so the test chooses the zone
  // itself before the call.
  UseScratchZone();
  infstr result = newinfstr(500);
  sizesAsked.clear();
  CLoadFromDisk(f, result, RecordingGets, fmove);
  std::fclose(f);
  // The sizes show the doubling from 500 to 1000 for the first line. The exact number of calls is
  // left open, since the B line and the end of the file need further ones.
  ASSERT_GE(sizesAsked.size(), 2u);
  EXPECT_EQ(sizesAsked[0], 500);
  EXPECT_EQ(sizesAsked[1], 1000);
  // The A line, the B line and the closing null. A piece of the first try left in the result would
  // make it four.
  ASSERT_EQ(ArrayCount(result), 3);
  EXPECT_EQ(SlotText(ArrayAt(result, 0)), line + "\r");
  EXPECT_EQ(SlotText(ArrayAt(result, 1)), "B:: 1\r");
  EXPECT_EQ(ArrayAt(result, 2), nullptr);
  tossinfstr(result);
}

// Lines far beyond 16-bit sizes and offsets are read whole, in files and
// in TEXT resources alike.
TEST_F(ScriptFileTest, LinesLongerThan32KAreReadWhole) {
  // 100000 lies above both 32767 and 65535, so a signed as well as an unsigned 16-bit length would
  // cut the value or lose it.
  const std::string value(100000, 'v');
  Write("main.txt", Script({"A:: " + value, "B:: 1"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: " + value + "\r", "B:: 1\r", kNull}));
}

// A script file is read into memory whole and cut into lines there; every
// file must give the strings the character reader gives: line ends of each
// kind, a CR at a buffer's last place, long lines, NULs, open quotes.
TEST_F(ScriptFileTest, AFileReadWholeGivesWhatTheCharacterReaderGives) {
  // The two x lines sit on either side of the 500-byte buffer's edge. With 495 x the CR takes the
  // 499th place and its LF is left for the next get; with 494 x both CR and LF just fit. The body
  // with the NUL gives its length, 14, because a string made from the bare literal would stop at
  // the NUL.
  std::vector<std::string> bodies = {
      "A:: 1\rB:: 2\n",
      "A:: 1\r\nB:: 2\r\n\r\n\n\r",
      "A::" + std::string(495, 'x') + "\r\nB:: 1",
      "A::" + std::string(494, 'x') + "\r\nB:: 1\r",
      "A::" + std::string(1500, 'y') + "\nB:: 1",
      std::string("A:: a\0b\rB:: 2\r", 14),
      "A:: \"open\r quote:: still\"\rB:: 3",
      "A:: " + std::string(100000, 'v') + "\r\n",
      "",
      "no entry here",
  };
  // A fixed seed gives the same bodies in each run, so a failure can be repeated.
  std::mt19937 random(11);
  // Colon, space and CR stand twice so that they are drawn more often than the rest; two colons in
  // a row, which cut an entry, then turn up often enough.
  const char alphabet[] = "ab::  \r\r\n\"#>x";
  for (int i = 0; i < 30; i++) {
    std::string body;
    while (body.size() < 3000) {
      // About one step in 200 adds a run of 400 to 1599 letters, so that some lines outgrow a
      // buffer of 500 or 1000 bytes.
      if (random() % 200 == 0) body += std::string(400 + random() % 1200, 'z');
      // The size less one leaves out the literal's closing NUL, so 13 characters can be drawn.
      body += alphabet[random() % (sizeof alphabet - 1)];
    }
    bodies.push_back(body);
  }
  UseScratchZone();
  for (const std::string& body : bodies) {
    // The trace shows the first 60 characters, because one of the bodies is 100000 long.
    SCOPED_TRACE(testing::PrintToString(body.substr(0, 60)));
    Write("main.txt", Header() + body);
    ScriptRec* s = Open("main.txt");
    ASSERT_NE(s, nullptr);
    // Slots() gives the texts as strings of their own, so they can still be compared after the
    // script is closed.
    const Strings whole = Slots();
    Close(s);

    FILE* f = std::fopen((dir + "/main.txt").c_str(), "r");
    ASSERT_NE(f, nullptr);
    // A script was opened and closed since the zone was last chosen, so the scratch zone is made
    // current again for this body.
    SetCurExpZone(scratch);
    infstr result = newinfstr(500);
    CLoadFromDisk(f, result, Qor_Fgets, fmove);
    std::fclose(f);
    Strings byCharacter;
    // The closing null is taken along through SlotText, so the comparison covers the number of
    // slots and the end as well as the texts.
    for (SInt32 k = 0; k < ArrayCount(result); k++) byCharacter.push_back(SlotText(ArrayAt(result, k)));
    tossinfstr(result);
    EXPECT_EQ(whole, byCharacter);
  }
}

// Lines one by one through the line reader, with the buffer size given.
std::vector<std::string> ReadLines(const std::string& bytes, int size) {
  // A file from tmpfile is removed when it is closed, so nothing is left to clean up.
  FILE* f = tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Going from writing to reading on one stream needs a repositioning in between, and the reading
  // has to start at the first byte.
  std::rewind(f);
  std::vector<std::string> lines;
  // The size counts the closing NUL, as with fgets: a size of 4 gives pieces of at most three
  // characters.
  std::vector<char> buffer(static_cast<size_t>(size));
  while (Qor_Fgets(buffer.data(), size, f)) lines.push_back(buffer.data());
  std::fclose(f);
  return lines;
}

TEST(QorFgets, EndsALineAfterItsCrLfOrCrLf) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ReadLines("a\rb\nc\r\nd", 100), (Lines{"a\r", "b\n", "c\r\n", "d"}));
  // Two CR LF pairs are two lines, not four.
  EXPECT_EQ(ReadLines("\r\n\r\n", 100), (Lines{"\r\n", "\r\n"}));
  // Only CR followed by LF is a pair. In the order LF, CR they are two line ends.
  EXPECT_EQ(ReadLines("\n\r", 100), (Lines{"\n", "\r"}));
  // Empty input gives no line at all, rather than one empty line.
  EXPECT_EQ(ReadLines("", 100), Lines{});
  // A full buffer ends the piece; a CR in its last place leaves its LF.
  EXPECT_EQ(ReadLines("abcdef\r", 4), (Lines{"abc", "def", "\r"}));
  EXPECT_EQ(ReadLines("ab\r\nc", 4), (Lines{"ab\r", "\n", "c"}));
}

// The quote state goes in and comes out because a quoted run may stretch over several lines;
// quoteOut of one line is quoteIn of the next.
struct ColonCase {
  const char* line;
  SInt16 quoteIn;
  SInt16 entry;
  SInt16 quoteOut;
};

// Braces do not hide a "::", quotes and comments do, and two colons with a space between are no
// mark. The scan must go on after a mark is found: "N:: \"opened behind the mark" gives entry 1
// and also leaves the quote open. A quote inside a comment does not count, so that row ends with
// the state closed.
TEST(LookForColons, FindsTheEntryMarkOnlyOutsideQuotesAndComments) {
  const ColonCase cases[] = {
      {"Name:: x", 0, 1, 0},
      {"Attr: \"a::b\"", 0, 0, 0},
      {"Attr: 1 # note:: here", 0, 0, 0},
      {"Attr: {x::y}", 0, 1, 0},
      {"Attr: \"open", 0, 0, 1},
      {"still open", 1, 0, 1},
      {"closed\" N:: x", 1, 1, 0},
      {"closed\" # N:: x", 1, 0, 0},
      {"\"a\" \"b\" C::", 0, 1, 0},
      {"N:: \"opened behind the mark", 0, 1, 1},
      {"N:: \"a\" # \"in a comment", 0, 1, 0},
      {"a : : b", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The function writes the new state through the pointer, so it gets a copy and the table stays
    // as it is.
    SInt16 q = c.quoteIn;
    EXPECT_EQ(LookForColons(c.line, &q), c.entry);
    EXPECT_EQ(q, c.quoteOut);
  }
}

// Indenting does not protect a line. "\tC: {e::f}" starts a string of its own because of the "::"
// in its braces, and D, with a single colon, then belongs to C's string and no longer to A's.
TEST_F(ScriptFileTest, EntryMarksInBracesCutButNotInQuotesOrComments) {
  Write("main.txt", Script({"A:: \"x::y\"", "\tB: 1 # c::d", "\tC: {e::f}", "\tD: 2"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: \"x::y\"\r\tB: 1 # c::d\r", "\tC: {e::f}\r\tD: 2\r", kNull}));
}

// A script of more strings than 16-bit counts hold is refused whole.
TEST_F(ScriptFileTest, AScriptOfMoreThan32767StringsIsNotRead) {
  std::string text = Header();
  // With the header this makes 33001 strings, more than the 32767 a signed 16-bit index can reach.
  for (int i = 0; i < 33000; i++) text += "E" + std::to_string(i) + "::\r";
  Write("main.txt", text);
  // Nothing of the part that would have fitted is kept: no script is returned and none is current.
  EXPECT_EQ(Open("main.txt"), nullptr);
  EXPECT_EQ(currentScript, nullptr);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("main.txt"), std::string::npos);
}

TEST_F(ScriptFileTest, AQuotedRunOverSeveralLinesIsNotCut) {
  Write("main.txt", Script({"A:: \"one", "B:: inside", "#include inside.txt", "#> inside", "end\" C:: x",
                            "D:: 4"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  // The run closes on the fifth line, whose "::" after it cuts.
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: \"one\rB:: inside\r#include inside.txt\r#> inside\r",
                              "end\" C:: x\r", "D:: 4\r", kNull}));
  EXPECT_TRUE(seen().empty());
}

// An include takes the slot of its line, a null, the strings of the included file with its header,
// and a null that ends the block. "#library" works like "#include", and the name may stand in
// quotes.
TEST_F(ScriptFileTest, TwoIncludeLinesGiveTwoIncludeBlocks) {
  Write("one.txt", Script({"One:: 1"}));
  Write("two.txt", Script({"Two:: 2"}));
  Write("main.txt", Script({"A:: a", "#include one.txt", "#library \"two.txt\"", "B:: b"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: a\r", "#include one.txt\r", kNull, Header(), "One:: 1\r", kNull,
                              "#library \"two.txt\"\r", kNull, Header(), "Two:: 2\r", kNull, "B:: b\r", kNull}));
  // There are 14 slots, 0 to 13. The count leaves out the closing null and so is also that null's
  // index.
  EXPECT_EQ(scriptStringCount, 13);
  // The first include line is in slot 2, its null in 3, header and entry in 4 and 5, so its block
  // ends at 6. The second begins at 7 and ends at 11.
  EXPECT_EQ(IncludeBlockEnd(ConfigStrings, 2, NumConfigStrings), 6);
  EXPECT_EQ(IncludeBlockEnd(ConfigStrings, 7, NumConfigStrings), 11);
}

// The failed mark stands where a read include has its first null, and the closing null still
// follows, so the block keeps an end. Open succeeds all the same; the failure shows in ConfigErr
// and in one message naming the file.
TEST_F(ScriptFileTest, AMissingIncludeIsMarkedFailedAndTheRestIsRead) {
  Write("main.txt", Script({"A:: a", "#include missing.txt", "B:: b"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: a\r", "#include missing.txt\r", kFailed, kNull, "B:: b\r", kNull}));
  EXPECT_EQ(ConfigErr, IncludeNotFound);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("missing.txt"), std::string::npos);
}

// The inner block lies wholly inside the outer one, and Out2 goes on behind it at slot 10.
TEST_F(ScriptFileTest, NestedIncludesAreReadInPlace) {
  Write("inner.txt", Script({"In:: 1"}));
  Write("outer.txt", Script({"Out:: 1", "#include inner.txt", "Out2:: 2"}));
  Write("main.txt", Script({"#include outer.txt", "M:: m"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "#include outer.txt\r", kNull, Header(), "Out:: 1\r",
                              "#include inner.txt\r", kNull, Header(), "In:: 1\r", kNull, "Out2:: 2\r", kNull,
                              "M:: m\r", kNull}));
  // The outer block ends at its own block end, past the inner one.
  EXPECT_EQ(IncludeBlockEnd(ConfigStrings, 1, NumConfigStrings), 11);
}

// A script that includes itself, directly or through another file, is
// stopped there like a failed include, and reading goes on.
TEST_F(ScriptFileTest, ASelfIncludeIsReportedAndReadingGoesOn) {
  Write("self.txt", Script({"S:: 1", "#include self.txt", "S2:: 2"}));
  Write("ping.txt", Script({"P:: 1", "#include pong.txt"}));
  Write("pong.txt", Script({"Q:: 1", "#include ping.txt"}));
  {
    ASSERT_NE(Open("self.txt"), nullptr);
    EXPECT_EQ(Slots(), (Strings{Header(), "S:: 1\r", "#include self.txt\r", kFailed, kNull, "S2:: 2\r", kNull}));
    EXPECT_EQ(ConfigErr, IncludeNotFound);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_NE(seen()[0].text.find("self.txt"), std::string::npos);
  }
  // The first script is closed and its message cleared, so that the count at the end is for the
  // ring of two files alone.
  Close(opened.back());
  seen().clear();
  ASSERT_NE(Open("ping.txt"), nullptr);
  // Where an include is the last line of a file, an empty string is left behind its block. That
  // happens here in pong.txt and again in ping.txt, which gives the two empty strings at the end.
  EXPECT_EQ(Slots(), (Strings{Header(), "P:: 1\r", "#include pong.txt\r", kNull, Header(), "Q:: 1\r",
                              "#include ping.txt\r", kFailed, kNull, "", kNull, "", kNull}));
  // The ring is reported once, where it closes, and not again on the way back out.
  EXPECT_EQ(seen().size(), 1u);
}

TEST_F(ScriptFileTest, ScriptsAreAppendedAfterTheScriptUnlessAnIncludedFileTurnsThemOff) {
  Write("extra.txt", Script({"Extra:: 1"}));
  Write("plain.txt", Script({"Inc:: 1"}));
  Write("quiet.txt", Script({"#noappend", "Inc:: 1"}));
  autoAppendList = InitZYMList(sizeof(FileRec), structure, 2);
  FileRec extra = Rec("extra.txt");
  AddToZYMList(autoAppendList, &extra, 0);

  Write("main.txt", Script({"M:: 1", "#include plain.txt"}));
  ScriptRec* s = Open("main.txt");
  ASSERT_NE(s, nullptr);
  // The script's own part ends with the null in slot 8; the appended file follows from slot 9 with
  // its own header and closing null.
  EXPECT_EQ(Slots(), (Strings{Header(), "M:: 1\r", "#include plain.txt\r", kNull, Header(), "Inc:: 1\r", kNull,
                              "", kNull, Header(), "Extra:: 1\r", kNull}));
  // The count is the index of the null that ends the script's own part. Strings beyond it are
  // appended ones, and LoadIncluded relies on that border.
  EXPECT_EQ(scriptStringCount, 8);
  Close(s);

  Write("main.txt", Script({"M:: 1", "#include quiet.txt"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  // Equal numbers mean that nothing lies behind the script's own closing null, so extra.txt was
  // not appended although it is still in the list.
  EXPECT_EQ(NumConfigStrings, scriptStringCount);
  EXPECT_EQ(Slots().back(), kNull);
  EXPECT_EQ(noAutoAppends, 1);
}

// Unlike a missing include, a missing appended script leaves no mark among the strings. It is
// reported once, with ScriptNotFound instead of IncludeNotFound.
TEST_F(ScriptFileTest, AnAppendedScriptThatCannotBeReadIsSkipped) {
  autoAppendList = InitZYMList(sizeof(FileRec), structure, 2);
  FileRec gone = Rec("gone.txt");
  AddToZYMList(autoAppendList, &gone, 0);
  Write("main.txt", Script({"M:: 1"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "M:: 1\r", kNull}));
  EXPECT_EQ(ConfigErr, ScriptNotFound);
  EXPECT_EQ(seen().size(), 1u);
}

// A resource file of the chain holding named TEXT resources, for scripts
// that ship with the application.
class TextResourceTest : public ScriptFileTest {
 protected:
  void SetUp() override {
    // The base class goes first because the resource file's path is built from its folder.
    ScriptFileTest::SetUp();
    const std::string path = dir + "/texts.rsrc";
    CreateResFilePath(path.c_str());
    // An opened resource file becomes the current one, which is where AddResource puts the texts
    // of the tests.
    resFile = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(resFile, 0);
  }
  void TearDown() override {
    ScriptFileTest::TearDown();
    // TearDown also runs when SetUp stopped at a failed assertion, so a file that was not opened
    // must not be closed.
    if (resFile > 0) CloseResFile(resFile);
  }
  // AddResource makes the handle part of the resource file, so it is not disposed of here.
  void AddText(SInt16 id, const char* name, const std::string& text) {
    Handle h = NewHandle(static_cast<Size>(text.size()));
    std::memcpy(*h, text.data(), text.size());
    Str255 pname;
    // Resource names are Pascal strings, with the length in the first byte.
    c2pstrcpy(pname, name);
    AddResource(h, 'TEXT', id, pname);
    ASSERT_EQ(ResError(), noErr);
  }
  SInt16 resFile = -1;
};

// The resource has no header line; an empty first piece stands in for it,
// so that its first entry is found like the others.
TEST_F(TextResourceTest, ATextResourceIsReadWithoutAHeaderWhenNoFileHasItsName) {
  // No file of this name is written to the folder, so the name is looked for among the TEXT
  // resources. The reader adds a CR at the end of the text, which gives the last entry two.
  AddText(128, "Script.lib", "Lib:: 1\rLib2:: 2\r");
  Write("main.txt", Script({"#include Script.lib", "M:: 1"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "#include Script.lib\r", kNull, "", "Lib:: 1\r", "Lib2:: 2\r\r", kNull,
                              "M:: 1\r", kNull}));
  EXPECT_TRUE(seen().empty());
  char first[] = "Lib";
  char second[] = "Lib2";
  // Finding Lib shows that the first entry is not taken for the header; Lib2 alone would not show
  // it.
  EXPECT_NE(LocateEntry(first), nullptr);
  EXPECT_NE(LocateEntry(second), nullptr);
}

TEST_F(TextResourceTest, ATextResourceIsNotLimitedTo32KBytes) {
  std::string text;
  for (int i = 0; i < 4000; i++) text += "E" + std::to_string(i) + ":: 0123456789\r";
  ASSERT_GT(text.size(), 40000u);
  AddText(129, "Script.big", text);
  Write("main.txt", Script({"#include Script.big"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  // The include line is in slot 1, its null in 2 and the empty header piece in 3, so entry n is in
  // slot 4 + n.
  EXPECT_EQ(SlotText(ConfigStrings[4]), "E0:: 0123456789\r");
  EXPECT_EQ(SlotText(ConfigStrings[4 + 3999]), "E3999:: 0123456789\r\r");
}

// The check for a file inside itself holds for resources too. The lone CR after the failed block
// is the one added to the text's end; the empty string behind it comes from main.txt, whose last
// line is the include.
TEST_F(TextResourceTest, ATextResourceThatIncludesItselfIsStopped) {
  AddText(130, "Script.loop", "L:: 1\r#include Script.loop\r");
  Write("main.txt", Script({"#include Script.loop"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Slots(), (Strings{Header(), "#include Script.loop\r", kNull, "", "L:: 1\r", "#include Script.loop\r",
                              kFailed, kNull, "\r", kNull, "", kNull}));
  EXPECT_EQ(seen().size(), 1u);
}

// The script editor's re-read of edited lines leaves include lines alone.
TEST_F(ScriptFileTest, WhileIncludesAreNotLoadedAnIncludeLineStandsAlone) {
  char text[] = "A:: 1\r#include x.txt\rB:: 2\r";
  FILE* f = TEXTfopen(text);
  ASSERT_NE(f, nullptr);
  UseScratchZone();
  infstr result = newinfstr(500);
  // The switch is global, so it is put back right after the call; left on, it would keep later
  // scripts from reading their includes.
  DoNotLoadIncludes = 1;
  // The text in memory is read with its own get and move procedures, which must go together with
  // TEXTfopen as Qor_Fgets and fmove go with a disk file.
  CLoadFromDisk(f, result, TEXTgets, TEXTmove);
  DoNotLoadIncludes = 0;
  TEXTfclose(f);
  Strings got;
  for (SInt32 i = 0; i < ArrayCount(result); i++) got.push_back(SlotText(ArrayAt(result, i)));
  // The include line is cut off as a string but has no mark or null behind it, so it adds no extra
  // slots.
  EXPECT_EQ(got, (Strings{"A:: 1\r", "#include x.txt\r", "B:: 2\r\r", kNull}));
  tossinfstr(result);
}

TEST_F(ScriptFileTest, APendingIncludeIsReadOnFirstNeed) {
  Write("later.txt", Script({"Later:: 1"}));
  Write("main.txt", Script({"A:: 1", "B:: 2"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  // What the script editor does for an include line typed before B.
  SInt16 first = NewBlockBefore(2, 3);
  SInt16 at = ConfigLocations[first];
  // The line is 19 characters long with its CR, so 20 bytes just hold it and the NUL.
  ConfigStrings[at] = reinterpret_cast<char*>(ExpMalloc(20));
  std::strcpy(ConfigStrings[at], "#include later.txt\r");
  ConfigStrings[at + 1] = kPendingIncludeMark;
  ConfigStrings[at + 2] = nullptr;
  // B keeps its block number, 3, while its location moves: from slot 2 to 5 by the new block, and
  // to 7 once the header and entry of later.txt are put in.
  SInt16 bIndex = 3;
  ASSERT_EQ(ConfigLocations[bIndex], 5);

  // The open script window is asked for a new line map.
  static int remaps = 0;
  remaps = 0;
  GrafPort window{};
  scriptWind = &window;
  SetUpSEProbe = [] { remaps++; };
  // The argument is the slot of the mark, not that of the include line before it.
  EXPECT_EQ(LoadIncluded(static_cast<SInt16>(at + 1)), 1);
  // The window is a local variable, so the global pointer to it must not outlive the test.
  scriptWind = nullptr;
  EXPECT_EQ(remaps, 1);
  EXPECT_EQ(Slots(), (Strings{Header(), "A:: 1\r", "#include later.txt\r", kNull, Header(), "Later:: 1\r",
                              kNull, "B:: 2\r", kNull}));
  EXPECT_EQ(ConfigLocations[bIndex], 7);

  // The same for a file that is not there: the slot becomes the failed mark.
  SInt16 again = NewBlockBefore(7, 3);
  SInt16 at2 = ConfigLocations[again];
  ConfigStrings[at2] = reinterpret_cast<char*>(ExpMalloc(20));
  std::strcpy(ConfigStrings[at2], "#include gone.txt\r");
  ConfigStrings[at2 + 1] = kPendingIncludeMark;
  ConfigStrings[at2 + 2] = nullptr;
  EXPECT_EQ(LoadIncluded(static_cast<SInt16>(at2 + 1)), 0);
  SetUpSEProbe = nullptr;
  EXPECT_EQ(remaps, 1) << "no script window, no line map";
  EXPECT_EQ(SlotText(ConfigStrings[at2 + 1]), kFailed);
  EXPECT_EQ(ConfigErr, IncludeNotFound);
  // A slot that holds no pending mark is left alone.
  EXPECT_EQ(LoadIncluded(1), 0);
  EXPECT_EQ(SlotText(ConfigStrings[1]), "A:: 1\r");
}

// Slots are inserted only into the script file's own part: a pending
// include among the appended strings is marked failed, nothing moves.
TEST_F(ScriptFileTest, APendingIncludeAmongTheAppendedStringsIsNotRead) {
  // The file exists, so the failed mark can only come from the place where the include stands.
  Write("later.txt", Script({"Later:: 1"}));
  Write("extra.txt", Script({"X:: 1"}));
  autoAppendList = InitZYMList(sizeof(FileRec), structure, 2);
  FileRec extra = Rec("extra.txt");
  AddToZYMList(autoAppendList, &extra, 0);
  Write("main.txt", Script({"A:: 1"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  const SInt16 own = scriptStringCount;
  // The include line and the mark replace the two strings of extra.txt, its header and its entry,
  // just behind the null that ends the script's own part.
  ConfigStrings[own + 1] = reinterpret_cast<char*>(ExpMalloc(20));
  std::strcpy(ConfigStrings[own + 1], "#include later.txt\r");
  ConfigStrings[own + 2] = kPendingIncludeMark;
  const SInt16 count = NumConfigStrings;
  EXPECT_EQ(LoadIncluded(static_cast<SInt16>(own + 2)), 0);
  EXPECT_EQ(ConfigStrings[own + 2], kFailedIncludeMark);
  EXPECT_EQ(NumConfigStrings, count);
  EXPECT_EQ(scriptStringCount, own);
}

// A lookup that meets a pending include reads it, and finds what it holds.
TEST_F(ScriptFileTest, ALookupReadsAPendingIncludeOnTheWay) {
  Write("later.txt", Script({"Later:: 1", "\tValue: 2"}));
  Write("main.txt", Script({"A:: 1"}));
  ASSERT_NE(Open("main.txt"), nullptr);
  SInt16 first = NewBlockBefore(-1, 3);
  SInt16 at = ConfigLocations[first];
  ConfigStrings[at] = reinterpret_cast<char*>(ExpMalloc(20));
  std::strcpy(ConfigStrings[at], "#include later.txt\r");
  ConfigStrings[at + 1] = kPendingIncludeMark;
  ConfigStrings[at + 2] = nullptr;
  // Neither the entry nor its attribute is in main.txt, so the lookup can succeed only by reading
  // later.txt.
  char name[] = "Later>>Value";
  EXPECT_NE(LocateEntry(name), nullptr);
  // The pending mark has become the null that follows any include that was read, so a second
  // lookup finds nothing left to load.
  EXPECT_EQ(ConfigStrings[at + 1], nullptr);
  EXPECT_EQ(SlotText(ConfigStrings[at + 2]), Header());
  EXPECT_EQ(ConfigStrings[at + 4], nullptr);
}

}  // namespace
