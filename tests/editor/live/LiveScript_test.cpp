// The live script window: typing reaches the string table at once, entries
// changed elsewhere are written back into the window, and the line map
// stays in step with both.
#include <random>

#include "editor/live/LiveTestSupport.h"
#include "platform/menus/MenuBar.h"
#include "script/edit/ScriptWrite.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ChangeRecords.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/values/AttribLocation.h"

namespace {

TEST_F(LiveTest, TheWindowShowsTheTopLevelStringsAndAnIncludeAsItsLine) {
  Make("inc.txt", Header() + "I:: 5\r");
  WindowPtr w = OpenLive("A:: 1\r#include inc.txt\rB:: 2\r\tsub: x\r");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Shown(w), Header() + "A:: 1\r#include inc.txt\rB:: 2\r\tsub: x\r");
  EXPECT_EQ(Shown(w), Joined());
  // The block's slots all carry the include line's number.
  ASSERT_EQ(Slots()[2], "#include inc.txt\r");
  std::vector<int32_t> map = LineMap();
  for (size_t k = 2; k < map.size() && Slots()[k] != "B:: 2\r\tsub: x\r"; ++k) EXPECT_EQ(map[k], 2) << k;
  EXPECT_EQ(map.back(), 3);
}

TEST_F(LiveTest, TypingInAnAttributeLineReplacesThatStringInPlace) {
  WindowPtr w = OpenLive("A:: 1\rB:: 2\r\tsub: x\rC:: 3\r");
  ASSERT_NE(w, nullptr);
  // The string pointers are kept, not copies of the text. A string that was replaced by an equal
  // one would therefore still be noticed.
  const std::vector<char*> before(ConfigStrings, ConfigStrings + scriptStringCount);
  const SInt16 index = LocationToIndex(2);
  // Both marks are cleared so that finding them set afterwards proves the typing did it.
  ConfigUpdates[index] = 0;
  configDirty = 0;
  const int32_t at = Find(w, "x\r");
  Select(w, at + 1, at + 1);
  Type(w, "yz");
  EXPECT_EQ(std::string(ConfigStrings[2]), "B:: 2\r\tsub: xyz\r");
  EXPECT_EQ(ConfigUpdates[index], 1);
  EXPECT_TRUE(configDirty);
  for (SInt16 k = 0; k < scriptStringCount; ++k) {
    // Slot 2 holds the edited string, which may have moved to a new block, so its pointer is not
    // compared.
    if (k == 2) continue;
    EXPECT_EQ(ConfigStrings[k], before[k]) << k;
  }
  // Equal versions mean the window has already taken account of its own change to the table.
  EXPECT_EQ(se_configStringsVersion, configStringsVersion);
  EXPECT_STREQ(GetAttribTok(LocateEntry(const_cast<char*>("B")), "sub", 0), "xyz");
}

// Typing after the name on an entry's first line keeps the entry before it:
// its string and its parsed entry stay, so references to it stay valid.
TEST_F(LiveTest, TypingOnANameLineLeavesTheEntryBeforeAlone) {
  WindowPtr w = OpenLive("A:: 1\rB:: 2\r");
  ASSERT_NE(w, nullptr);
  EntryRef* a = LocateEntry(const_cast<char*>("A"));
  ASSERT_NE(a, nullptr);
  EntryType* parsed = a->entry;
  char* string = ConfigStrings[1];
  const int32_t at = Find(w, "B:: 2") + 5;
  Select(w, at, at);
  Type(w, "3");
  EXPECT_EQ(std::string(ConfigStrings[2]), "B:: 23\r");
  // The pointer itself is compared: the string before the edited one must be the same block, not a
  // fresh copy with the same text.
  EXPECT_EQ(ConfigStrings[1], string);
  EXPECT_TRUE(ValidRef(a));
  // An equal entry pointer shows that A was not parsed again.
  EXPECT_EQ(LocateEntry(const_cast<char*>("A"))->entry, parsed);
}

TEST_F(LiveTest, StructuralEditsReadTheTouchedStringsAgain) {
  // The edit selects cut bytes from the first match of find, deletes them and types typed. The
  // strings after the header must then be those in slots.
  struct Case {
    const char* name;
    std::string body;
    std::string find;   // where the edit starts
    int32_t cut;        // bytes selected from there
    std::string typed;  // then typed
    std::vector<std::string> slots;  // after the header
  } cases[] = {
      {"a changed name", "A:: 1\rB:: 2\r", "B::", 1, "Q", {"A:: 1\r", "Q:: 2\r"}},
      {"the name line deleted", "A:: 1\rB:: 2\r\tsub: x\r", "B::", 6, "", {"A:: 1\r\tsub: x\r"}},
      {"a second name line", "A:: 1\r\tsub: x\r", "\tsub", 0, "N:: 7\r", {"A:: 1\r", "N:: 7\r\tsub: x\r"}},
      {"an include line typed", "A:: 1\rB:: 2\r", "B::", 0, "#include none.txt\r",
       {"A:: 1\r", "#include none.txt\r", "<-1>", "<null>", "B:: 2\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowPtr w = OpenLive(c.body);
    ASSERT_NE(w, nullptr);
    const int32_t at = Find(w, c.find);
    Select(w, at, at + c.cut);
    // With nothing selected a backspace would remove the byte before the caret, so the key is left
    // out when cut is 0.
    if (c.cut) Key(w, 8);
    Type(w, c.typed);
    std::vector<std::string> want{Header()};
    want.insert(want.end(), c.slots.begin(), c.slots.end());
    // Deleting the 6 bytes of "B:: 2\r" hands its sub line to A. Typing "N:: 7\r" before a sub
    // line takes that line away from A. An include that finds no file keeps its line, followed by
    // a mark and a null slot.
    EXPECT_EQ(Slots(), want);
    EXPECT_EQ(Shown(w), Joined());
    if (std::string(c.name) == "a changed name") {
      EXPECT_EQ(LocateEntry(const_cast<char*>("B")), nullptr);
      EXPECT_NE(LocateEntry(const_cast<char*>("Q")), nullptr);
    }
    // The map has to be saved before SetUpSE touches it, otherwise the comparison would be of the
    // new map with itself.
    const std::vector<int32_t> map = LineMap();
    SetUpSE();
    EXPECT_EQ(map, LineMap());
    // The window goes before the script whose strings it shows. The null pointers then keep the
    // next pass and TearDown from using or closing either a second time.
    editor_test::CloseAllEditors();
    scriptWind = nullptr;
    CloseScript(script);
    script = nullptr;
  }
}

// A renamed entry's old string goes through the engine's recorded removal,
// so an attribute editor's undo unit can bring it back.
TEST_F(LiveTest, ARenameRecordsTheOldStringsRemoval) {
  WindowPtr w = OpenLive("A:: 1\rB:: 2\r");
  ASSERT_NE(w, nullptr);
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  const int32_t at = Find(w, "B::");
  Select(w, at, at + 1);
  Type(w, "Q");
  StopRememberingChanges(changes);
  ASSERT_NE(changes.list, nullptr);
  // Other changes may be recorded along with the removal, so the list is searched for one of the
  // right type and its length is not fixed.
  bool removal = false;
  for (SInt16 i = 0; i < changes.list->count; ++i)
    removal |= static_cast<ChangeRecord*>(GetFromList(changes.list, i))->type == changeKillEntry;
  EXPECT_TRUE(removal);
  ForgetChanges(changes);
}

TEST_F(LiveTest, EditingALastLineWithoutReturnAppendsOne) {
  WindowPtr w = OpenLive("A:: 1\rB:: 2");
  ASSERT_NE(w, nullptr);
  Select(w, static_cast<int32_t>(Text(w).size()), static_cast<int32_t>(Text(w).size()));
  Type(w, "3");
  // The window gains the CR along with the table, so the text and the string stay equal byte for
  // byte.
  EXPECT_EQ(Shown(w), Header() + "A:: 1\rB:: 23\r");
  EXPECT_EQ(Slots().back(), "B:: 23\r");
}

TEST_F(LiveTest, ReturnAtTheEndOfAnIncludeLineReachesTheStringAfterTheBlock) {
  WindowPtr w = OpenLive("A:: 1\r#include none.txt\rB:: 2\r");
  ASSERT_NE(w, nullptr);
  // The caret stands before the include line's CR. The typed CR ends the include line, and the old
  // one now ends "C:: 4", which becomes a string of its own between the block and B.
  const int32_t at = Find(w, "none.txt") + 8;
  Select(w, at, at);
  Type(w, "\rC:: 4");
  EXPECT_EQ(Shown(w), Joined());
  std::vector<std::string> slots = Slots();
  EXPECT_EQ(slots.back(), "B:: 2\r");
  EXPECT_NE(std::find(slots.begin(), slots.end(), "C:: 4\r"), slots.end());
}

// Random typing, deletions, pastes and undos keep the window, the table
// and the line map in step.
TEST_F(LiveTest, RandomEditsKeepTextTableAndMapInStep) {
  WindowPtr w = OpenLive("A:: 1\rB:: 2\r\tsub: x\r#include none.txt\rC:: 3 4\r# note\rD:: \"q\"\r");
  ASSERT_NE(w, nullptr);
  // A fixed seed gives the same sequence in each run, so a step number in a failure can be reached
  // again.
  std::mt19937 random(7);
  // The pieces can make or break names, notes, includes and sub lines, which are the places where
  // strings split and join.
  const char* pieces[] = {"x", " ", "\r", "E:: 5\r", "::", "#", "\t", "F", "#include z.txt\r", "\ta: 1\r"};
  for (int step = 0; step < 200; ++step) {
    const int32_t length = static_cast<int32_t>(Text(w).size());
    // The remainder is taken of length + 1, so the caret can also land after the last byte. The
    // selection is at most 7 bytes and is cut off at the end of the text.
    const int32_t a = length ? static_cast<int32_t>(random() % (length + 1)) : 0;
    const int32_t b = std::min(length, a + static_cast<int32_t>(random() % 8));
    switch (random() % 5) {
      case 0:
        Select(w, a, a);
        Type(w, pieces[random() % std::size(pieces)]);
        break;
      case 1:
        Select(w, a, b);
        Key(w, 8);
        break;
      case 2:
        Select(w, a, b);
        MyTECopy(w);
        // The copied range is pasted behind itself, with nothing selected, so it is doubled and
        // not replaced.
        Select(w, b, b);
        // The undo record has to be set up while the text is still as it was before the paste.
        SetUpUndo(undo_paste, w);
        MyTEPaste(w);
        break;
      // Undo and redo alternate, so this may also bring back a change that an earlier step took
      // away.
      case 3: DoUndo(); break;
      default:
        Select(w, a, a);
        Type(w, pieces[random() % std::size(pieces)]);
        DoUndo();
    }
    ASSERT_EQ(Shown(w), Joined()) << "step " << step;
    const std::vector<int32_t> map = LineMap();
    SetUpSE();
    ASSERT_EQ(map, LineMap()) << "step " << step;
  }
}

TEST_F(LiveTest, AnEntryChangedElsewhereIsWrittenBackAroundTheCaret) {
  WindowPtr w = OpenLive("A:: 1\rB:: 2\rC:: 3\r");
  ASSERT_NE(w, nullptr);
  // These two offsets tell the passes apart: the caret behind the changed entry in the first, and
  // before it in the second. The actual caret is looked up again in each pass, because the first
  // one moves C.
  const int32_t after = Find(w, "C::") + 1, before = Find(w, "A::");
  for (int32_t caret : {after, before}) {
    SCOPED_TRACE(caret);
    ResetSE();
    configDirty = 0;
    EditorOf(w)->fileDirty = 0;
    const int32_t c = caret == after ? Find(w, "C::") + 1 : Find(w, "A::");
    Select(w, c, c);
    EntryRef* ref = LocateEntry(const_cast<char*>("B"));
    ASSERT_NE(ref, nullptr);
    // The first pass makes the value longer, from "2" to "22222", and the second makes it short
    // again, so the text behind B moves both ways.
    SetATok(ref, 0, const_cast<char*>(caret == after ? "22222" : "2"));
    CorrectAllEntries(SECorrectEntry);
    EXPECT_EQ(Shown(w), Joined());
    // The caret must stay at the same letter. Behind B it moves along by the 4 added bytes, and
    // before B it keeps its offset.
    EXPECT_EQ(Start(w), caret == after ? Find(w, "C::") + 1 : Find(w, "A::"));
    // The change came from the table, so the window must not count as edited, nor offer it as
    // typing to undo.
    EXPECT_EQ(EditorOf(w)->fileDirty, 0);
    EXPECT_FALSE(editorUndo && editorUndo->on && editorUndo->wind == w && editorUndo->type == undo_type);
  }
  // With this option on, the entry written back is also selected, from its name through its CR.
  options.interactiveScroll = 1;
  SetATok(LocateEntry(const_cast<char*>("B")), 0, const_cast<char*>("9"));
  CorrectAllEntries(SECorrectEntry);
  EXPECT_EQ(Text(w).substr(static_cast<size_t>(Start(w)), static_cast<size_t>(End(w) - Start(w))), "B:: 9\r");
}

TEST_F(LiveTest, AnEntryOfAnIncludedFileLeavesTheTextToTheNextIdlePass) {
  Make("inc.txt", Header() + "I:: 5\r");
  WindowPtr w = OpenLive("A:: 1\r#include inc.txt\r");
  ASSERT_NE(w, nullptr);
  const std::string shown = Text(w);
  EntryRef* ref = LocateEntry(const_cast<char*>("I"));
  ASSERT_NE(ref, nullptr);
  SetATok(ref, 0, const_cast<char*>("6"));
  CorrectAllEntries(SECorrectEntry);
  EXPECT_EQ(Text(w), shown);
  // The changed entry is inside the include block, which the window shows as one line. The text
  // therefore reads the same afterwards, and what the idle pass brings up to date is the window's
  // version.
  SEBackground(w);
  EXPECT_EQ(Shown(w), Joined());
  EXPECT_EQ(se_configStringsVersion, configStringsVersion);
}

TEST_F(LiveTest, OptionClickOnTheTitleOfAScriptWithoutIncludesPopsUpNothing) {
  WindowPtr w = OpenLive("A:: 1\r");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(SEOptionTitleBar(w, 0), 0);
  // The result is 1 although no menu appears: an Option-click on the title counts as handled, and
  // a plain click does not.
  EXPECT_EQ(SEOptionTitleBar(w, optionKey), 1);
  EXPECT_EQ(GetMenuHandle(480), nullptr);
}

TEST_F(LiveTest, TheIncludedFilesPopUpNamesEachFile) {
  // A quoted name ends at its closing quote, or at the end of the text if there is none. A name
  // without quotes keeps its inner blanks but loses the blanks, comma and line end behind it.
  struct {
    const char* after;  // the include line after its keyword
    const char* name;
  } cases[] = {{" inc.txt\r", "inc.txt"},
               {"\t, \"my file.txt\" trailing\r", "my file.txt"},
               {" \"open quote", "open quote"},
               {" name with (meta) ;chars \t,\r\n", "name with (meta) ;chars"}};
  MenuHandle menu = NewMenu(480, PStr(""));
  for (const auto& c : cases) AddIncludeToMenu(c.after, menu);
  // The Menu Manager reads ; and ( in appended text as commands. A name passed on that way could
  // split into two items, which this count would show.
  ASSERT_EQ(CountMenuItems(menu), static_cast<SInt16>(std::size(cases)));
  for (SInt16 i = 0; i < CountMenuItems(menu); ++i) {
    Str255 item;
    // Menu items count from 1 and the cases from 0.
    GetMenuItemText(menu, static_cast<SInt16>(i + 1), item);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 1), item[0]), cases[i].name);
  }
  DisposeMenu(menu);
}

TEST_F(LiveTest, ClassifiesTextAndComparesNames) {
  // Kind 1 is the text of a single entry and 2 is text without an entry. Two names, an include
  // line or a block note give 0. A "::" behind a # does not count as a name, so "x # A:: 1" is 2.
  struct {
    const char* text;
    short kind;
  } cases[] = {{"A:: 1\r", 1},           {"# only a note\r", 2},         {"#include x\r", 0},
               {"#> block\rA:: 1\r", 0}, {"A:: 1\rB:: 2\r", 0},          {"A:: 1 # c:: d\r", 1},
               {"A:: 1\r#> b\r", 0},     {"x # A:: 1\r", 2},             {"A:: a:b\r\tq: 1\r", 1}};
  for (const auto& c : cases) EXPECT_EQ(IsValidEntry(c.text), c.kind) << c.text;
  // Names match whatever their case, and the values behind them play no part. A name that is
  // merely the beginning of the other does not match.
  EXPECT_EQ(NamedTheSame("abc:: 1", "ABC:: 2"), 1);
  EXPECT_EQ(NamedTheSame("abc:: 1", "abd:: 1"), 0);
  EXPECT_EQ(NamedTheSame("ab:: 1", "abc:: 1"), 0);
}

}  // namespace

namespace {

// Past 32,767 lines the map's start lines must not wrap around.
TEST_F(LiveTest, ScriptsPastThirtyTwoThousandLinesStayInStep) {
  std::string big = "A:: 1\r";
  for (int i = 0; i < 33000; ++i) big += "\t# line\r";
  WindowPtr w = OpenLive(big + "B:: 2\r");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(LineMap().back(), 33002);
  const int32_t at = Find(w, "B:: 2") + 5;
  Select(w, at, at);
  Type(w, "7");
  EXPECT_EQ(Slots().back(), "B:: 27\r");
  // The notes all belong to A's string, which is 6 + 33000 * 8 = 264006 bytes long, also far
  // beyond 16 bits.
  EXPECT_EQ(std::string(ConfigStrings[1]).size(), big.size());
}

}  // namespace
