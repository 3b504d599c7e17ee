// The factor window: reading each kind (with the repairs a read makes),
// levels, weights and values edited, copied and pasted, and undo of each
// step back to the script text.
#include <string>

#include "builder_factors/factor/FactorEditing.h"
#include "builder_factors/factor/FactorFixture.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/LaterSteps.h"
#include "platform/screen/GoldenImage.h"
#include "builder_core/attributes/AttributesWindow.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "builder_core/config/DefinedAttribs.h"
#include "builder_core/entry/SBxStrings.h"

namespace {

using namespace factor_test;

// The script needs three repairs on reading: four weights for three levels, one colour for three
// levels, and a CellSize that is not a number.
const Strings kListFactor = Join({
    {"Speed::", "\tIsList: 1", "\tLevels: Item1 Item2 Item3", "\t\tWeights:> 1 3 5 7", "\tColor: red",
     "BuilderData::"},
    FactorData("Speed", "Color ;"),
    {"\t\tCellSize:> x"},
});

TEST_F(FactorTest, AListFactorShowsItsLevelsAndWritesTheDefaultsItLacks) {
  OpenLines(kListFactor);
  WindowPtr w = Open("Speed");
  ASSERT_NE(w, nullptr);
  FactorWindowData* d = D(w);
  EXPECT_EQ(d->icon, kListFactorKindIcon);
  ASSERT_EQ(factor_window::RowCount(d->levels), 3);
  // A level cell joins the name and the weight with one backslash, which is doubled here only as a
  // C++ escape.
  EXPECT_EQ(LevelCell(w, 0), "Item1\\1");
  EXPECT_EQ(LevelCell(w, 1), "Item2\\3");
  EXPECT_EQ(LevelCell(w, 2), "Item3\\5");
  ASSERT_EQ(d->acount, 1);
  EXPECT_EQ(ValueText(w, 0, 0), "red");
  // The script started with the single token "red", so tokens 1 and 2 can only have come from the
  // read. They must be equal to each other and to what the window shows.
  const Strings color = Values("Speed>>Color");
  ASSERT_EQ(color.size(), 3u) << "the default is written into tokens 1 and 2";
  EXPECT_EQ(color[1], color[2]);
  EXPECT_EQ(ValueText(w, 1, 0), color[1]);
  EXPECT_EQ(Text("Speed>>Levels>>Weights"), "1 3 5") << "weights past the levels are cut";
  Point cell{};
  GetListCellSize(d->attribs, &cell);
  EXPECT_EQ(cell.h, kDefaultCellSize) << "a CellSize that is no number";

  // A second read repairs nothing more, and nothing of it can be undone.
  const std::string before = Definition("Speed");
  // The definition was saved after the first read, so it already contains the repairs. A
  // difference now would mean that reading changes the script again and again.
  RereadFactorData(w, 0);
  EXPECT_EQ(Definition("Speed"), before);
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(w), nullptr));

  CloseFactorWindow(w);
  // The script held "x", so the number found here shows that closing stores the width in use in
  // place of the unusable text.
  EXPECT_EQ(Text("BuilderData>>Speed>>CellSize"), "132") << "the width is written back on closing";
}

TEST_F(FactorTest, OpeningAgainBringsTheOneWindowForward) {
  OpenLines(kListFactor);
  WindowPtr w = Open("Speed");
  ASSERT_NE(w, nullptr);
  OpenFactor(Ref("Speed"), nullptr, 0);
  int count = 0;
  // Walks the whole window list and counts those that carry factor data. A second window for the
  // same factor would make it 2.
  for (WindowPtr x = GetWindowList(); x; x = GetNextWindow(x))
    if (GetFactorWindowData(x)) count++;
  EXPECT_EQ(count, 1);
}

// The three lists hold a different token at each position, so the result of an edit tells which
// one was taken out.
const Strings kThreeItems = Join({
    {"F::", "\tIsList: 1", "\tLevels: Item1 Item2 Item3", "\t\tWeights:> 1 2 3", "\tColor: a b c", "BuilderData::"},
    FactorData("F", "Color ;"),
});

TEST_F(FactorTest, DeletingTheSecondAutomaticItemKeepsTheNumbering) {
  OpenLines(kThreeItems);
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  const std::string before = Definition("F");
  Select(w, {1}, 0);
  // Clear works on the active list, so the levels list has to be made active for whole levels to
  // be deleted and not just a value.
  Activate(w, fw_Levels);
  FactorEdit(w, edit_Clear, 0);
  // Removing Item2 leaves Item1 Item3, and the automatic names are then numbered afresh as Item1
  // Item2. Colours and weights are not renumbered: they lose their second token and become "a c"
  // and "1 3".
  EXPECT_EQ(Text("F>>Levels"), "Item1 Item2");
  EXPECT_EQ(Text("F>>Color"), "a c");
  EXPECT_EQ(Text("F>>Levels>>Weights"), "1 3");
  const std::string after = Definition("F");
  DoScriptUndo(GetDialogFromWindow(w));
  EXPECT_EQ(Definition("F"), before);
  // The second call takes back the undo, so it acts as a redo and must reproduce the deleted state
  // exactly, renumbered names included.
  DoScriptUndo(GetDialogFromWindow(w));
  EXPECT_EQ(Definition("F"), after);
}

TEST_F(FactorTest, LevelsNamedOutOfOrderAreNotRenumbered) {
  // Only Item1 ... Itemn in order counts as automatic naming.
  OpenLines(Join({{"F::", "\tIsList: 1", "\tLevels: Item1 Fast Item3", "\tColor: a b c", "BuilderData::"},
                  FactorData("F", "Color ;")}));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Select(w, {1}, 0);
  Activate(w, fw_Levels);
  FactorEdit(w, edit_Clear, 0);
  // Fast in second place breaks the sequence, so Item3 keeps its name where renumbering would have
  // made it Item2.
  EXPECT_EQ(Text("F>>Levels"), "Item1 Item3");
  EXPECT_EQ(Text("F>>Color"), "a c");
}

TEST_F(FactorTest, ANewLevelGetsWeightOneAndUnknownValues) {
  OpenLines(Join({{"F::", "\tIsList: 1", "\tLevels: Item1 Item2", "\t\tWeights:> 1 3", "\tColor: a b", "\tSize: 1 2",
                   "BuilderData::"},
                  FactorData("F", "Color ; Size ;")}));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  CreateNewFactorLevel(w, 1);
  // The names so far are Item1 and Item2, so the new level takes the next number.
  EXPECT_EQ(Text("F>>Levels"), "Item1 Item2 Item3");
  // The new weight is a plain 1 and does not carry on from the 3 before it.
  EXPECT_EQ(Text("F>>Levels>>Weights"), "1 3 1");
  EXPECT_EQ(Text("F>>Color"), "a b ???");
  EXPECT_EQ(Text("F>>Size"), "1 2 ???");
  Idle(w);
  EXPECT_EQ(factor_window::RowCount(D(w)->levels), 3) << "the idle pass reads the new level";
}

// A factor holding the most levels an attribute's tokens allow refuses one
// more with one message, the script untouched and no step recorded.
TEST_F(FactorTest, ANewLevelPastTheMostLevelsIsRefusedOnceAndWritesNothing) {
  // The lists are built side by side so that every level has a weight, a colour and a size. The
  // read then has no missing values to fill in.
  std::string levels = "\tLevels:", weights = "\t\tWeights:>", color = "\tColor:", size = "\tSize:";
  // 32767 is the largest signed 16-bit number, so the factor is filled exactly to the limit and
  // one more level would pass it.
  for (int i = 1; i <= 32767; i++) {
    levels += " Item" + std::to_string(i);
    weights += " 1";
    color += " c" + std::to_string(i % 10);
    size += " 1";
  }
  OpenLines(Join({{"F::", "\tIsList: 1", levels, weights, color, size, "BuilderData::"}, FactorData("F", "Color ; Size ;")}));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(factor_window::RowCount(D(w)->levels), 32767);
  // Row 32766 is level 32767, counting from 1, and 32767 % 10 is 7. This shows that the very last
  // row is read with its own value.
  EXPECT_EQ(ValueText(w, 32766, 0), "c7");
  const std::string before = Definition("F");
  // Messages from opening are dropped here, so the count below covers the refused level alone.
  seen().clear();
  CreateNewFactorLevel(w, 1);
  ASSERT_EQ(seen().size(), 1u) << Messages();
  EXPECT_NE(Messages().find("32767 levels, the most a factor can hold"), std::string::npos) << Messages();
  EXPECT_EQ(Definition("F"), before);
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(w), nullptr));
  Idle(w);
  EXPECT_EQ(factor_window::RowCount(D(w)->levels), 32767);
  EXPECT_EQ(seen().size(), 1u) << "the full factor is shown whole: no cut to report";
}

TEST_F(FactorTest, AMovedLevelTakesItsValuesAndWeightAndStaysSelected) {
  OpenLines(Join({{"F::", "\tIsList: 1", "\tLevels: A B C D", "\t\tWeights:> 1 2 3 4", "\tColor: a b c d",
                   "BuilderData::"},
                  FactorData("F", "Color ;")}));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Select(w, {3}, 0);
  // RearrangeLevels is called between the start and end of an undoable step, which the test
  // supplies as the caller.
  StartScriptUndoable(GetDialogFromWindow(w), "Move");
  // Row 3 goes to row 0 and the rows before it each move down by one: A B C D becomes D A B C, and
  // the colours and weights follow in the same order.
  RearrangeLevels(w, 3, 0);
  EndScriptUndoable();
  EXPECT_EQ(Text("F>>Levels"), "D A B C");
  EXPECT_EQ(Text("F>>Color"), "d a b c");
  EXPECT_EQ(Text("F>>Levels>>Weights"), "4 1 2 3");
  Idle(w);
  // The selection was set on row 3 before the move. After the idle pass it must be on row 0, where
  // D now is, and on that row alone.
  EXPECT_EQ(factor_window::FirstSelectedRow(D(w)), 0);
  EXPECT_EQ(factor_window::SelectedRowCount(D(w)), 1);
}

// Two attributes let values be copied from one column and pasted into the other, and the colours
// and numbers can't be mistaken for each other.
const Strings kTwoColumns = Join({
    {"F::", "\tIsList: 1", "\tLevels: A B C D", "\tColor: red green blue black", "\tSize: 1 2 3 4", "BuilderData::"},
    FactorData("F", "Color ; Size ;"),
});

TEST_F(FactorTest, CopiedValuesPasteInOrderAndPlainTextFillsEveryCell) {
  OpenLines(kTwoColumns);
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Select(w, {0, 1, 2}, 0);
  CopySelectedValues(w);
  // The text form holds just the first selected value with its closing zero, 4 bytes. The length
  // is given because a C string would end at that zero.
  EXPECT_EQ(ScrapOf(kTextScrap), std::string("red\0", 4));
  // The column form holds the three values, each closed by a zero, and one more zero to end the
  // list: 4 + 6 + 5 + 1 = 16 bytes.
  EXPECT_EQ(ScrapOf(kColumnScrap), std::string("red\0green\0blue\0\0", 16));

  // Rows 1 to 3 of Size take the three copied values in order, so red lands on the second level,
  // and the first keeps its 1.
  Select(w, {1, 2, 3}, 1);
  PasteValues(w);
  EXPECT_EQ(Text("F>>Size"), "1 red green blue");

  // The column form must go from the clipboard as well, so that the paste finds plain text alone.
  // That one text then fills both selected cells.
  ZeroScrap();
  PutScrap(4, kTextScrap, "pink");
  Select(w, {0, 3}, 0);
  PasteValues(w);
  EXPECT_EQ(Text("F>>Color"), "pink green blue pink");
}

TEST_F(FactorTest, ALongValueCopiesAndPastesWhole) {
  // 600 characters are more than the 255 a Pascal string can hold, so the value would be cut if it
  // passed through one on its way.
  const std::string longWord(600, 'q');
  OpenLines(Join({{"F::", "\tIsList: 1", "\tLevels: A B", "\tColor: " + longWord + " b", "BuilderData::"},
                  FactorData("F", "Color ;")}));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Select(w, {0}, 0);
  CopySelectedValues(w);
  EXPECT_EQ(ScrapOf(kTextScrap), longWord + std::string(1, '\0'));
  Select(w, {1}, 0);
  PasteValues(w);
  EXPECT_EQ(Text("F>>Color"), longWord + " " + longWord);
}

TEST_F(FactorTest, TextOfSeveralTokensReplacesOneSingleValueOnly) {
  OpenLines(kTwoColumns);
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  ZeroScrap();
  // The text is eleven characters with its quotes, and the twelfth byte is the closing zero of the
  // literal.
  PutScrap(12, kTextScrap, "\"dark blue\"");
  Select(w, {1}, 0);
  PasteValues(w);
  const Strings color = Values("F>>Color");
  // Four tokens must remain. Had the two words been written as separate tokens, there would be
  // five, and the old "blue" would have moved from index 2 to 3.
  ASSERT_EQ(color.size(), 4u);
  EXPECT_EQ(color[0], "red");
  EXPECT_EQ(color[2], "blue") << "later levels keep their values";
  EXPECT_EQ(color[3], "black");
}

TEST_F(FactorTest, ATypedWeightWritesTheWholeList) {
  OpenLines(Join({{"F::", "\tIsList: 1", "\tLevels: A B C", "\t\tWeights:> 1 2 3", "\tColor: a b c",
                   "BuilderData::"},
                  FactorData("F", "Color ;")}));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  Select(w, {1}, 0);
  FactorWindowData* d = D(w);
  EventRecord e{};
  // Opens the weight field for the selected level. A nonzero portEdit means an edit is under way,
  // and it goes back to 0 once the weight is taken.
  CheckForFactorPortEdit(w, d, &e, 0, 1);
  ASSERT_EQ(d->portEdit, 2);
  // The length byte is split off from the digits, as 1 and 0 are hex digits that would otherwise
  // be read as part of the escape.
  Str255 typed = "\x02" "10";
  SetDItemText(GetDialogFromWindow(w), fw_Weight, typed);
  EventRecord tab{};
  tab.what = keyDown;
  // A key event's message holds the character in its low byte and the key code in the next: 9 is
  // the Tab character and 48 the Tab key.
  tab.message = 9 | (48 << 8);
  FactorEvent(w, &tab);
  EXPECT_EQ(d->portEdit, 0);
  // Weights is one list for the whole factor, so the typed 10 replaces the second number and the 1
  // and 3 are written back with it.
  EXPECT_EQ(Text("F>>Levels>>Weights"), "1 10 3");
  EXPECT_TRUE(CanScriptUndo(GetDialogFromWindow(w), nullptr));
  DoScriptUndo(GetDialogFromWindow(w));
  EXPECT_EQ(Text("F>>Levels>>Weights"), "1 2 3");
}

// More levels than the lists' rows: the first rows show, the cut is said
// once however often the factor is read, and a weight written from the
// window keeps the weights of the levels not shown.
TEST_F(FactorTest, AFactorLongerThanTheRowsShowsTheFirstAndSaysSoOnce) {
  // The limit is a global, so it is put back by a destructor. A failing ASSERT returns from the
  // test early, and later tests would otherwise run with 2 rows.
  struct Limit {
    Limit() { shownLevelsLimit = 2; }
    ~Limit() { shownLevelsLimit = kMaxShownLevels; }
  } limit;
  OpenLines(Join({{"F::", "\tIsList: 1", "\tLevels: A B C", "\t\tWeights:> 1 2 3", "\tColor: a b c",
                   "BuilderData::"},
                  FactorData("F", "Color ;")}));
  // Cleared before the window opens, because the message about the cut is expected from that first
  // read.
  seen().clear();
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  FactorWindowData* d = D(w);
  // The list has as many rows as the limit allows, while levelCount keeps the factor's true number
  // of levels.
  EXPECT_EQ(factor_window::RowCount(d->levels), 2);
  EXPECT_EQ(d->levelCount, 3);
  EXPECT_EQ(ValueText(w, 1, 0), "b");
  ASSERT_EQ(seen().size(), 1u) << Messages();
  EXPECT_NE(Messages().find("has 3 levels; the window shows the first 2"), std::string::npos) << Messages();
  // The script is changed behind the window's back, so the idle pass has to read the factor again.
  // That gives the message a second chance to appear, which the last check rules out.
  SetATok(Ref("F>>Color"), 0, const_cast<char*>("z"));
  Idle(w);
  EXPECT_EQ(ValueText(w, 0, 0), "z") << "read again";
  Select(w, {1}, 0);
  EventRecord e{};
  CheckForFactorPortEdit(w, d, &e, 0, 1);
  ASSERT_EQ(d->portEdit, 2);
  Str255 typed = "\x01" "7";
  SetDItemText(GetDialogFromWindow(w), fw_Weight, typed);
  EventRecord tab{};
  tab.what = keyDown;
  tab.message = 9 | (48 << 8);
  FactorEvent(w, &tab);
  Idle(w);
  // The third level has no row in the window, yet its weight 3 must survive when the list is
  // written for the second.
  EXPECT_EQ(Text("F>>Levels>>Weights"), "1 7 3");
  EXPECT_EQ(Text("F>>Color"), "z b c");
  EXPECT_EQ(seen().size(), 1u) << Messages();
}

// Opening a list factor's level offers its name in the naming dialog: a
// confirmed name replaces the level's token as one step, a cancel writes
// nothing.
TEST_F(FactorTest, OpeningAListLevelRenamesItThroughTheNamingDialog) {
  struct Case {
    const char* typed;
    short button;  // 1 OK, 2 Cancel
    const char* levels;
  } cases[] = {{"Fast", 1, "Item1 Fast Item3"}, {"Slow", 2, "Item1 Item2 Item3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OpenLines(Join({{"F::", "\tIsList: 1", "\tLevels: Item1 Item2 Item3", "\t\tWeights:> 1 2 3", "\tColor: a b c",
                     "BuilderData::"},
                    FactorData("F", "Color ;")}));
    WindowPtr w = Open("F");
    ASSERT_NE(w, nullptr);
    Select(w, {1}, -1);
    LaterSteps later;
    // The step is queued before DoSelectedLevel is called, since the naming dialog is answered
    // while that call is still running.
    later.At(TickCount() + 3, [&] {
      DialogPtr naming = GetDialogFromWindow(FrontWindow());
      Str255 offered{};
      GetDItemText(naming, 3, offered);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(offered + 1), offered[0]), "Item2")
          << "the level's own name is offered";
      input->TypeString(c.typed, 0, TickCount() + 2, 2);
      // The click is set for tick 14 and the typing starts at tick 2, so the name is in the field
      // before the button is pressed.
      input->Click(ItemCentre(naming, c.button), 0, TickCount() + 14, 1);
    });
    // The result is 1 for OK and for Cancel alike, so it does not tell whether the level was
    // renamed. The script text and the undo state do.
    EXPECT_EQ(DoSelectedLevel(w), 1);
    EXPECT_EQ(Text("F>>Levels"), c.levels);
    EXPECT_EQ(Text("F>>Color"), "a b c");
    EXPECT_EQ(CanScriptUndo(GetDialogFromWindow(w), nullptr), c.button == 1);
    if (c.button == 1) {
      DoScriptUndo(GetDialogFromWindow(w));
      EXPECT_EQ(Text("F>>Levels"), "Item1 Item2 Item3");
    }
    CloseFactorWindow(w);
    // The OK case leaves an undo step behind, and the Cancel case that follows expects to find
    // none.
    ClearScriptUndo();
  }
}

// Opening a level entry opens its attributes window with the factor's
// level attributes; with a modifier held the factor window closes.
TEST_F(FactorTest, OpeningALevelEntryOpensItsAttributesWindow) {
  // Round and Square are entries of their own, typed as Level and linked to Shape, so opening one
  // leads to an entry and not to the naming dialog.
  const Strings script = Join({{"Shape::", "\tLevels: Round Square", "Round::", "\tColor: red", "Square::",
                                "\tColor: blue", "BuilderData::"},
                               FactorData("Shape", "Color ;"),
                               {"\tRound:", "\t\tObjectType:> Level", "\t\tLinks:> Shape", "\tSquare:",
                                "\t\tObjectType:> Level", "\t\tLinks:> Shape",
                                "\t\"Levels In Script\": Round Square"}});
  OpenLines(script);
  WindowPtr w = Open("Shape");
  ASSERT_NE(w, nullptr);
  Select(w, {1}, -1);
  EXPECT_EQ(DoSelectedLevel(w), 1);
  EXPECT_NE(GetRefWindow(Ref("Square"), kAttribsWindowCode, 0), nullptr);
  EXPECT_EQ(GetRefWindow(Ref("Shape"), kFactorWindowCode, 0), w);
  Select(w, {0}, -1);
  // 58 is the key code of the Option key. The events are drained so that the key counts as held
  // before the level is opened.
  input->KeyDown(58, optionKey);
  Drain();
  EXPECT_EQ(DoSelectedLevel(w), 0) << "the window closed";
  // The key is let go again so that the modifier does not stay down after this part of the test.
  input->KeyUp(58, 0);
  Drain();
  EXPECT_NE(GetRefWindow(Ref("Round"), kAttribsWindowCode, 0), nullptr);
  // The window is looked up through its entry, because w is no longer a valid window once the
  // factor window has closed.
  EXPECT_EQ(GetRefWindow(Ref("Shape"), kFactorWindowCode, 0), nullptr);
}

TEST_F(FactorTest, ATrashedFactorClosesItsWindowAtTheNextIdle) {
  OpenLines(Join({kListFactor}));
  WindowPtr w = Open("Speed");
  ASSERT_NE(w, nullptr);
  EntryRef* trash = LocateOrCreateAttrib(Ref("Speed"), "InTrash");
  // The token is passed as a writable char pointer, so it lives in an array and not in a string
  // literal.
  char yes[] = "1";
  SetOrAddATok(trash, 0, yes);
  // Setting InTrash touches the script alone. The window acts on it at the idle pass, after which
  // w must not be used.
  Idle(w);
  EXPECT_EQ(GetRefWindow(Ref("Speed"), kFactorWindowCode, 0), nullptr);
}

TEST_F(FactorTest, ALevelEntrysValueCopiesAndPastesAsItsWholeAttribute) {
  OpenLines(Join({{"Shape::", "\tLevels: Round Square", "Round::", "\tColor: dark red", "Square::", "\tColor: blue",
                   "BuilderData::"},
                  FactorData("Shape", "Color ;"),
                  {"\tRound:", "\t\tObjectType:> Level", "\t\tLinks:> Shape", "\tSquare:", "\t\tObjectType:> Level",
                   "\t\tLinks:> Shape", "\t\"Levels In Script\": Round Square"}}));
  WindowPtr w = Open("Shape");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ValueText(w, 0, 0), "dark red") << "shown whole";
  Select(w, {0}, 0);
  CopySelectedValues(w);
  // Eight characters and the closing zero. Both words are copied because a level entry's attribute
  // is a single value, unlike a list factor's, where each level owns one token.
  EXPECT_EQ(ScrapOf(kTextScrap), std::string("dark red\0", 9));
  Select(w, {1}, 0);
  PasteValues(w);
  // The two pasted words replace Square's whole Color, so nothing of "blue" is left beside them.
  EXPECT_EQ(Text("Square>>Color"), "dark red");
}

// Tells whether expression i of the attribute leads to an entry when inline ones are looked up.
// The lookup depends on the global callByValueInline, which is set for this one call and then put
// back, so that other lookups keep the setting they had.
bool InlineAt(EntryRef* attr, short i) {
  const SInt16 saved = callByValueInline;
  callByValueInline = 1;
  EntryRef* entry = GetAReferenceWithInfoAndVersions(attr, i, nullptr, nullptr);
  callByValueInline = saved;
  return entry != nullptr;
}

TEST_F(FactorTest, AMultipleAttributeGetsAnInlineEntryPerLevel) {
  OpenLines(Join({{"F::", "\tIsList: 1", "\tLevels: A B C D", "\tColor: a b c d", "BuilderData::"},
                  FactorData("F", "Color ;")}));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  ZeroScrap();
  // Puts an attribute named Acts on the clipboard, from where AddFactorAttribute is to add it to
  // the factor. The clipboard is emptied first so that nothing older is taken instead.
  CopyAttributeByName("Acts", "Event", "Actions");
  AddFactorAttribute(w, -1);
  EntryRef* acts = Ref("F>>Acts");
  ASSERT_NE(acts, nullptr);
  // One expression for each of the four levels, and the loop below checks that each is an inline
  // entry of its own.
  EXPECT_EQ(CountExpressions(acts), 4);
  for (short i = 0; i < 4; i++) EXPECT_TRUE(InlineAt(acts, i)) << i;
  EXPECT_EQ(Text("F>>Acts>>Multiple"), "true");
  Idle(w);
  // Color was there before, so Acts is the second attribute, and its status is read from column 1.
  ASSERT_EQ(D(w)->acount, 2);
  EXPECT_EQ(ValueStatus(w, 0, 1), 1) << "an empty inline entry shows as a literal";
}

TEST_F(FactorTest, AMultipleAttributeWithoutValuesIsRepairedOnReading) {
  // The factor data names Acts, but F has no such line, so the read must create the attribute with
  // an entry for each of the three levels.
  OpenLines(
      Join({{"F::", "\tIsList: 1", "\tLevels: A B C", "BuilderData::"}, FactorData("F", "Acts Event Actions ;")}));
  WindowPtr w = Open("F");
  ASSERT_NE(w, nullptr);
  EntryRef* acts = Ref("F>>Acts");
  ASSERT_NE(acts, nullptr);
  EXPECT_EQ(CountExpressions(acts), 3);
  for (short i = 0; i < 3; i++) EXPECT_TRUE(InlineAt(acts, i)) << i;
  EXPECT_EQ(Text("F>>Acts>>Multiple"), "true");
  EXPECT_EQ(ValueText(w, 2, 0), BuilderString(_str_UNKNOWN));
  // Saved after opening and therefore with the repair in it, so the second read is compared with
  // the repaired script.
  const std::string before = Definition("F");
  RereadFactorData(w, 0);
  EXPECT_EQ(Definition("F"), before) << "a second read writes nothing";
  EXPECT_FALSE(CanScriptUndo(GetDialogFromWindow(w), nullptr));
}

}  // namespace
