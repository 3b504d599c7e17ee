// Undo records: replaying recorded edits backwards, redo records, nesting,
// merging into enclosing records, whole-entry records and entry strings.
#include "script/edit/ChangeRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "script/edit/editing/EditFixture.h"

namespace edit_test {
namespace {

// The typical test opens a short script, makes edits between Begin and StopRememberingChanges,
// replays the record and compares values, expressions, token codes or definitions with those from
// before. Open records stand on changesStack, with changesStackIndex at the innermost and -1 when
// none is open, and they have to be closed innermost first. A closed record is then handed over
// once, to an undo, to ForgetChanges or to DisposeChanges. The later tests run seeded random edits
// against a plain list that models the entry.
class UndoTest : public EditTest {
 protected:
  void TearDown() override {
    // A level refused for lack of room still counts in the index, so a test that stops there
    // leaves the index past the array; slot 0 takes the write in that case.
    while (changesStackIndex >= 0) {
      changesStack[changesStackIndex < kChangesStackSize ? changesStackIndex : 0] = ChangesRecord{nullptr};
      changesStackIndex--;
    }
    EditTest::TearDown();
  }
  // Opens a record inside whatever record is open already. The caller has to close it with
  // StopRememberingChanges before closing any outer one.
  ChangesRecord Begin() {
    ChangesRecord changes = NewChangesRecord();
    StartRememberingChanges(changes);
    return changes;
  }
};

TEST_F(UndoTest, SetAddAndDeleteInOneRecordAreUndoneExactly) {
  OpenLines({"E:: a b c d", "\tAttr: x"});
  ChangesRecord changes = Begin();
  SetATok(Ref("E"), 0, const_cast<char*>("z"));
  AddATok(Ref("E"), 2, 0, const_cast<char*>("new"));
  // Positions refer to the entry as edited so far: the value added at 2 moved d from 3 to 4, so
  // this deletes d and leaves z b new c.
  KillATok(Ref("E"), 4, 0);
  StopRememberingChanges(changes);
  ASSERT_EQ(Values("E"), (Strings{"z", "b", "new", "c"}));
  UndoChanges(changes);
  EXPECT_EQ(Values("E"), (Strings{"a", "b", "c", "d"}));
  // Deleted tokens stay as placeholders until the entry is parsed again.
  std::vector<SInt16> codes = Codes("E");
  EXPECT_EQ(std::count(codes.begin(), codes.end(), tLit), 4);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), tNull), static_cast<long>(codes.size()) - 4);
  EXPECT_EQ(Values("E>>Attr"), (Strings{"x"}));
}

TEST_F(UndoTest, UndoingTheRedoRecordMakesTheEditsAgain) {
  OpenLines({"E:: a b c d"});
  ChangesRecord changes = Begin();
  SetATok(Ref("E"), 1, const_cast<char*>("B"));
  AddATok(Ref("E"), -1, 0, const_cast<char*>("e"));
  KillATok(Ref("E"), 0, 0);
  StopRememberingChanges(changes);
  // The edited values are read from the entry, so the redo is held to whatever the edits really
  // gave.
  const Strings edited = Values("E");
  ChangesRecord redo = UndoChangesWithRedo(changes);
  EXPECT_EQ(Values("E"), (Strings{"a", "b", "c", "d"}));
  // Each replay hands back the record of the opposite change: undoing `changes` gives `redo`, and
  // undoing `redo` gives `again`, which takes the edits back once more.
  ChangesRecord again = UndoChangesWithRedo(redo);
  EXPECT_EQ(Values("E"), edited);
  UndoChanges(again);
  EXPECT_EQ(Values("E"), (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(changesStackIndex, -1);
}

TEST_F(UndoTest, ADeletedExpressionComesBackWholeHoweverLong) {
  std::string longSum = "1";
  // The text grows to 1 + 120 * 2 = 241 characters and evaluates to 121, the value expected after
  // the undo.
  for (int i = 0; i < 120; i++) longSum += "+1";
  ASSERT_GT(longSum.size(), 199u);
  OpenLines({"E:: a " + longSum + " b"});
  ChangesRecord changes = Begin();
  // With 1 as the last argument the expression goes as one value, and only a and b are left.
  KillATok(Ref("E"), 1, 1);
  StopRememberingChanges(changes);
  ASSERT_EQ(Values("E"), (Strings{"a", "b"}));
  UndoChanges(changes);
  EXPECT_EQ(Expressions("E"), (Strings{"a", longSum, "b"}));
  EXPECT_EQ(Values("E"), (Strings{"a", "121", "b"}));
}

TEST_F(UndoTest, ExpressionWritesAndWritesOfAllAreUndone) {
  OpenLines({"E:: a 1+2 c", "\tAttr: x"});
  ChangesRecord one = Begin();
  GetOrSetExpression(Ref("E"), 1, const_cast<char*>("5*5"), 0, expr_WRITE_EXPR);
  StopRememberingChanges(one);
  ASSERT_EQ(Values("E"), (Strings{"a", "25", "c"}));
  ChangesRecord all = Begin();
  ZYMList list = StringList({"p", "q"});
  SetAllExpressions(Ref("E"), list);
  // The list is gone before the new expressions are read and before the undo, so neither may
  // depend on it.
  KillList(list);
  StopRememberingChanges(all);
  ASSERT_EQ(Expressions("E"), (Strings{"p", "q"}));
  // The later record goes first: undoing `all` brings back 5*5, the text `one` left behind, and
  // only then can `one` put 1+2 in its place.
  UndoChanges(all);
  EXPECT_EQ(Expressions("E"), (Strings{"a", "5*5", "c"}));
  UndoChanges(one);
  EXPECT_EQ(Expressions("E"), (Strings{"a", "1+2", "c"}));
  EXPECT_EQ(Values("E>>Attr"), (Strings{"x"}));
}

TEST_F(UndoTest, AnAttributeAddedAndThenSetIsUndoneByItsWholeDefinition) {
  OpenLines({"E:: a", "\tOld: 1"});
  const std::string before = Definition("E");
  ChangesRecord changes = Begin();
  EntryRef* attr = LocateOrCreateAttrib(Ref("E"), "New");
  ASSERT_NE(attr, nullptr);
  AddATok(attr, -1, 0, const_cast<char*>("v"));
  // The edit of a second attribute shares the record with the new one, so the undo has to give Old
  // its 1 again as well as remove New.
  SetATok(Ref("E>>Old"), 0, const_cast<char*>("2"));
  StopRememberingChanges(changes);
  ASSERT_EQ(Values("E>>New"), (Strings{"v"}));
  UndoChanges(changes);
  // The whole text is compared, so an empty line left over from New would show here even if every
  // value were right.
  EXPECT_EQ(Definition("E"), before);
  EXPECT_EQ(Ref("E>>New"), nullptr);
  EXPECT_EQ(Values("E>>Old"), (Strings{"1"}));
}

TEST_F(UndoTest, RenamesAreUndone) {
  OpenLines({"Old:: a", "\tAttr: x"});
  ChangesRecord changes = Begin();
  ChangeEntryName(Ref("Old"), const_cast<char*>("New"));
  // The entry already has its new name here, so the attribute has to be looked up under New. The
  // undo goes the other way, attribute first and entry name second.
  ChangeAttribName(Ref("New"), const_cast<char*>("Attr"), const_cast<char*>("Other"));
  StopRememberingChanges(changes);
  ChangesRecord redo = UndoChangesWithRedo(changes);
  EXPECT_EQ(Ref("New"), nullptr);
  EXPECT_EQ(Values("Old>>Attr"), (Strings{"x"}));
  UndoChanges(redo);
  EXPECT_EQ(Ref("Old"), nullptr);
  EXPECT_EQ(Values("New>>Other"), (Strings{"x"}));
}

TEST_F(UndoTest, ARemovedEntryComesBackAtItsStringIndex) {
  OpenLines({"A:: 1", "B:: 2", "C:: 3"});
  const std::string b = Slots()[2];
  EntryRef* held = Ref("B");
  // Holds the reference through the removal and the undo; the TrashRef further down lets it go.
  UntrashRef(held);
  const SInt16 line = held->entry->line;
  ChangesRecord changes = Begin();
  RemoveEntry(2);
  StopRememberingChanges(changes);
  ASSERT_NE(Slots()[2], b);
  ChangesRecord redo = UndoChangesWithRedo(changes);
  EXPECT_EQ(Slots()[2], b);
  EXPECT_EQ(Values("B"), (Strings{"2"}));
  EXPECT_NE(Ref("B")->entry->line, line) << "a new entry index";
  // The entry's `line` is an index into ConfigLocations, and the value found there is the slot of
  // its text. The undo gives B another index, but that index must lead to slot 2 again.
  EXPECT_EQ(ConfigLocations[Ref("B")->entry->line], 2);
  // A reference held across the removal designates the entry again.
  ASSERT_TRUE(ValidRef(held));
  EXPECT_EQ(held->entry, Ref("B")->entry);
  TrashRef(held);
  UndoChanges(redo);
  EXPECT_EQ(Ref("B"), nullptr);
  EXPECT_EQ(Values("C"), (Strings{"3"}));
}

TEST_F(UndoTest, AnEntryCreatedAndEditedIsRemovedWithoutReplayingTheEdits) {
  OpenLines({"A:: 1"});
  SInt16 strings = NumConfigStrings;
  ChangesRecord changes = Begin();
  EntryRef* made = AllocNewEntry(const_cast<char*>("Made"), 1);
  ASSERT_NE(made, nullptr);
  AddATok(made, -1, 0, const_cast<char*>("v"));
  // This edit belongs to an entry that outlives the undo, so it still has to be replayed although
  // the edits of Made go with the entry.
  SetATok(Ref("A"), 0, const_cast<char*>("2"));
  StopRememberingChanges(changes);
  UndoChanges(changes);
  EXPECT_EQ(Ref("Made"), nullptr);
  // The slot has to go as well as the name, or every undone creation would leave the table one
  // longer.
  EXPECT_EQ(NumConfigStrings, strings);
  EXPECT_EQ(Values("A"), (Strings{"1"}));
}

// A definition inserted whole into a block is one change: undone it goes,
// and the redo brings it back.
TEST_F(UndoTest, AnInsertedDefinitionIsUndoneAndRedone) {
  OpenLines({"#> Trials", "T:: 1", "#> Blocks", "B:: 2"});
  const Strings before = Slots();
  ChangesRecord changes = Begin();
  InsertEntryAs("Pasted:: a b\r", "Trials");
  StopRememberingChanges(changes);
  ASSERT_EQ(Values("Pasted"), (Strings{"a", "b"}));
  const Strings inserted = Slots();
  ASSERT_EQ(changes.list->count, 1);
  ChangesRecord redo = UndoChangesWithRedo(changes);
  EXPECT_EQ(Ref("Pasted"), nullptr);
  // Comparing all the slots shows that the undo leaves no gap between T and the Blocks header.
  EXPECT_EQ(Slots(), before);
  ChangesRecord again = UndoChangesWithRedo(redo);
  EXPECT_EQ(Slots(), inserted);
  EXPECT_EQ(Values("Pasted"), (Strings{"a", "b"}));
  DisposeChanges(again);
}

TEST_F(UndoTest, TheEleventhNestedRecordIsRefusedAndTheFirstTenStay) {
  OpenLines({"E:: a"});
  std::vector<ChangesRecord> records;
  // Records 0 to 9 fill the stack. The eleventh, records[10], gets no slot but still counts as a
  // level, so it needs its own stop, which brings the index from 10 to 9.
  for (int i = 0; i < 11; i++) records.push_back(Begin());
  EXPECT_EQ(ConfigErr, CancelFrameDeep);
  EXPECT_NE(Messages().find("Too many nested"), std::string::npos) << Messages();
  // Changes made at the level beyond the stack go to the deepest record.
  SetATok(Ref("E"), 0, const_cast<char*>("b"));
  StopRememberingChanges(records[10]);
  EXPECT_EQ(changesStackIndex, 9);
  for (int i = 0; i < 10; i++) EXPECT_EQ(changesStack[i].list, records[i].list);
  EXPECT_EQ(records[9].list->count, 1);
  for (int i = 9; i >= 0; i--) StopRememberingChanges(records[i]);
  // The edit made on the refused level was kept by records[9], so this one undo is enough to bring
  // a back.
  UndoChanges(records[9]);
  EXPECT_EQ(Values("E"), (Strings{"a"}));
  for (int i = 0; i < 9; i++) DisposeChanges(records[i]);
  DisposeChanges(records[10]);
}

TEST_F(UndoTest, ClosingARecordThatIsNotInnermostFailsAndLeavesTheStack) {
  OpenLines({"E:: a"});
  ChangesRecord outer = Begin();
  ChangesRecord inner = Begin();
  // Earlier messages are dropped so that the last one seen below comes from the refused stop.
  seen().clear();
  StopRememberingChanges(outer);
  EXPECT_EQ(ConfigErr, BadCancelFrame);
  ASSERT_FALSE(seen().empty());
  EXPECT_EQ(seen().back().header, "Assert Failure");
  EXPECT_EQ(changesStackIndex, 1);
  EXPECT_EQ(changesStack[1].list, inner.list);
  // The refused stop took nothing off the stack, so both records can still be closed in the right
  // order.
  StopRememberingChanges(inner);
  StopRememberingChanges(outer);
  DisposeChanges(inner);
  DisposeChanges(outer);
}

TEST_F(UndoTest, ForgottenInnerChangesAreUndoneWithTheOuterRecord) {
  OpenLines({"E:: a b"});
  ChangesRecord outer = Begin();
  SetATok(Ref("E"), 0, const_cast<char*>("x"));
  ChangesRecord inner = Begin();
  SetATok(Ref("E"), 1, const_cast<char*>("y"));
  StopRememberingChanges(inner);
  // With `outer` still open, the inner change passes to it instead of being released. `outer` then
  // holds its own write of x and the inner write of y, hence the count of 2.
  ForgetChanges(inner);
  StopRememberingChanges(outer);
  EXPECT_EQ(outer.list->count, 2);
  UndoChanges(outer);
  EXPECT_EQ(Values("E"), (Strings{"a", "b"}));
  // At the outermost level forgetting releases everything.
  ChangesRecord alone = Begin();
  KillATok(Ref("E"), 0, 0);
  StopRememberingChanges(alone);
  ForgetChanges(alone);
  EXPECT_EQ(Values("E"), (Strings{"b"}));
}

TEST_F(UndoTest, ChangesToEntriesThatWentAwayAreSkipped) {
  OpenLines({"A:: 1", "B:: 2"});
  ChangesRecord changes = Begin();
  SetATok(Ref("B"), 0, const_cast<char*>("3"));
  StopRememberingChanges(changes);
  char name[] = "B";
  // No record is open here, so nothing can bring B back. The recorded write has lost its entry,
  // and the undo must pass over it without making B again.
  DeleteEntry(name);
  UndoChanges(changes);
  EXPECT_EQ(Ref("B"), nullptr);
  EXPECT_EQ(Values("A"), (Strings{"1"}));
}

TEST_F(UndoTest, RecordedTextsAreCopiesOfTheirOwn) {
  OpenLines({"E:: a"});
  ChangesRecord changes = Begin();
  char text[] = "A:: 1\r";
  RecordChange(nullptr, changeKillEntry, text, 1);
  // The last byte is left alone, so the buffer stays a string of six z's. A record that shared it
  // would read those instead of the definition.
  std::memset(text, 'z', sizeof text - 1);
  StopRememberingChanges(changes);
  FreezeList(changes.list);
  // `rec` points into the frozen list and is not used once the list is thawed.
  auto* rec = static_cast<ChangeRecord*>(GetFromList(changes.list, 0));
  EXPECT_NE(rec->data, text);
  EXPECT_STREQ(rec->data, "A:: 1\r");
  ThawList(changes.list);
  DisposeChanges(changes);
}

TEST_F(UndoTest, EntryNamesAreReadFromDefinitions) {
  struct Case {
    const char* text;
    const char* name;  // null: none
  };
  // Blanks, tabs and returns around a name are dropped, while quotes stay part of it. A quote that
  // is never closed takes in the colons, so that text has no name.
  const Case cases[] = {{"Name:: 1", "Name"},      {" \r\tName  :: 1", "Name"}, {"\"A b\":: 1", "\"A b\""},
                        {"\"Open:: 1", nullptr},   {"no colon", nullptr},       {"", nullptr}};
  for (const auto& c : cases) {
    infstr inf = newinfstr(16);
    // The string starts with a text of its own, so the cases without a name can show that it is
    // left untouched, and the others that it is replaced rather than added to.
    infstrcpy(inf, "keep");
    std::string text = c.text;
    SInt16 found = GetEntryNameFromString(inf, text.data());
    EXPECT_EQ(found, c.name ? 1 : 0) << c.text;
    EXPECT_STREQ(inftext(inf), c.name ? c.name : "keep") << c.text;
    tossinfstr(inf);
  }
}

TEST_F(UndoTest, AnInlineEntrySetOverALiteralIsUndone) {
  OpenLines({"E:: a b c"});
  ChangesRecord changes = Begin();
  SetInlineEntry(Ref("E"), 1, const_cast<char*>("Inner"));
  StopRememberingChanges(changes);
  ASSERT_EQ(Codes("E")[1], tInline);
  UndoChanges(changes);
  EXPECT_EQ(Values("E"), (Strings{"a", "b", "c"}));
  // Exactly three literals means that b replaced the inline token and that no placeholder was left
  // beside it.
  EXPECT_EQ(Codes("E"), (std::vector<SInt16>{tLit, tLit, tLit}));
}

TEST_F(UndoTest, PositionsAreKeptAsValueNumbers) {
  OpenLines({"E:: # note", "\ta #noinherit", "\tb"});
  EntryRef* e = Ref("E");
  ASSERT_EQ(Codes("E"), (std::vector<SInt16>{tComment, tLit, tModifier, tLit}));
  struct Case {
    SInt16 index;  // token index
    SInt16 undo;   // its undo address
  };
  // An undo address counts values only. Comment and modifier are passed over, so b, token 3, is
  // value 2, and mode 0 turns 2 back into 3. An index of -1 goes through unchanged.
  const Case cases[] = {{1, 1}, {3, 2}, {-1, -1}};
  for (const auto& c : cases) {
    TokAddrRec addr{e, c.index};
    Address2UndoAddress(&addr);
    EXPECT_EQ(addr.index, c.undo) << c.index;
    if (c.index < 0) continue;
    EXPECT_EQ(UndoAddress2Address(&addr, 0), 1);
    EXPECT_EQ(addr.index, c.index);
  }
  struct Back {
    SInt16 undo;
    SInt16 mode;
    SInt16 result;
    SInt16 index;
  };
  // There are two values, so address 3 is one past the last. Mode 1 accepts it as the place after
  // the final token, index 4, while mode -1 returns 0 and leaves the index as it was. So does mode
  // 0 for -1.
  const Back backs[] = {{3, 1, 1, 4}, {3, -1, 0, 3}, {-1, 0, 0, -1}};
  for (const auto& b : backs) {
    TokAddrRec addr{e, b.undo};
    EXPECT_EQ(UndoAddress2Address(&addr, b.mode), b.result) << b.undo << " " << b.mode;
    EXPECT_EQ(addr.index, b.index) << b.undo << " " << b.mode;
  }
  seen().clear();
  // A comment has no value number, so its index stays as it is and one message is given.
  TokAddrRec comment{e, 0};
  Address2UndoAddress(&comment);
  EXPECT_EQ(comment.index, 0);
  EXPECT_EQ(seen().size(), 1u);
}

TEST_F(UndoTest, ADeletedExpressionIsDeletedAgainByTheRedo) {
  OpenLines({"E:: a 2*3 b"});
  ChangesRecord changes = Begin();
  KillATok(Ref("E"), 1, 1);
  StopRememberingChanges(changes);
  ChangesRecord redo = UndoChangesWithRedo(changes);
  ASSERT_EQ(Values("E"), (Strings{"a", "6", "b"}));
  UndoChanges(redo);
  EXPECT_EQ(Values("E"), (Strings{"a", "b"}));
  // The count is 2 and not 3: a value deleted by the redo must not live on as an empty expression.
  EXPECT_EQ(CountExpressions(Ref("E")), 2);
}

// Records may be released while another zone is current (a trial's, an
// evaluation's): their texts still go back to the script's zone.
TEST_F(UndoTest, RecordsAreReleasedIntoTheScriptZoneWhicheverZoneIsCurrent) {
  OpenLines({"E:: a 1+1 b"});
  ChangesRecord changes = Begin();
  KillATok(Ref("E"), 1, 1);
  ChangeEntryName(Ref("E"), const_cast<char*>("F"));
  StopRememberingChanges(changes);
  ExpZoneRec* other = NewExpZone(20000);
  ExpZoneRec* saved = SetCurExpZone(other);
  DisposeChanges(changes);
  // The earlier zone is made current again before `other` is closed, so the current zone is never
  // a closed one.
  SetCurExpZone(saved);
  CloseExpZone(other);
  EXPECT_EQ(Values("F"), (Strings{"a", "b"}));
}

TEST_F(UndoTest, AWriteOfAllExpressionsIsRedoneFromTheWholeDefinition) {
  OpenLines({"E:: a b c", "\tAttr: x", "F:: f"});
  ChangesRecord changes = Begin();
  ZYMList list = StringList({"p", "2*2"});
  SetAllExpressions(Ref("E"), list);
  KillList(list);
  StopRememberingChanges(changes);
  // The definition holds the text 2*2, which the value 4 checked below could not tell from a plain
  // literal.
  const std::string edited = Definition("E");
  ChangesRecord redo = UndoChangesWithRedo(changes);
  EXPECT_EQ(Expressions("E"), (Strings{"a", "b", "c"}));
  ChangesRecord again = UndoChangesWithRedo(redo);
  EXPECT_EQ(Definition("E"), edited);
  EXPECT_EQ(Values("E"), (Strings{"p", "4"}));
  EXPECT_EQ(Values("E>>Attr"), (Strings{"x"}));
  // F stands right after E, so writing E's whole definition back twice must leave it alone.
  EXPECT_EQ(Values("F"), (Strings{"f"}));
  DisposeChanges(again);
}

// The value set is made an expression behind the record's back, so that
// taking the set back is refused with a message; the user cancels it.
TEST_F(UndoTest, ACancelDuringAnUndoLeavesRecordingOnAndTheStackClosed) {
  for (bool withRedo : {false, true}) {
    OpenLines({"E:: a b"});
    ChangesRecord changes = Begin();
    SetATok(Ref("E"), 1, const_cast<char*>("c"));
    // Position 0 is set last and so is undone first. The undo therefore meets the refused change
    // at once, with the older one still waiting behind it.
    SetATok(Ref("E"), 0, const_cast<char*>("z"));
    StopRememberingChanges(changes);
    GetOrSetExpression(Ref("E"), 0, const_cast<char*>("1+1"), 0, expr_WRITE_EXPR);
    ASSERT_EQ(Values("E"), (Strings{"2", "c"}));
    DoCancelProc = DoCancelStack;
    answer() = MSG_CANCEL;
    // The lambda below captures nothing, as it is passed as a plain procedure, so all it needs
    // travels through this struct as a Ptr.
    struct Run {
      ChangesRecord changes;
      bool withRedo;
    } run{changes, withRedo};
    // The result is 1 if the lambda runs to its end and 0 if a cancel cuts it short, which is what
    // the test expects.
    SInt32 done = ShelterProc(
        [](Ptr data) -> SInt32 {
          auto* r = reinterpret_cast<Run*>(data);
          if (r->withRedo)
            DisposeChanges(UndoChangesWithRedo(r->changes));
          else
            UndoChanges(r->changes);
          return 1;
        },
        reinterpret_cast<Ptr>(&run));
    // The default answer and the empty hook come back before the checks, so nothing after this
    // line is cancelled by the test's own setting.
    answer() = kDefaultAnswer;
    DoCancelProc = nullptr;
    EXPECT_EQ(done, 0) << withRedo << Messages();
    EXPECT_EQ(changeRecordingOn, 1) << withRedo;
    EXPECT_EQ(changesStackIndex, -1) << withRedo;
    // A fresh record must take up exactly one edit, which it would not if the broken undo had left
    // recording off.
    ChangesRecord next = Begin();
    SetATok(Ref("E"), 1, const_cast<char*>("d"));
    StopRememberingChanges(next);
    EXPECT_EQ(next.list->count, 1) << withRedo;
    DisposeChanges(next);
    Close(opened.back());
  }
}

TEST_F(UndoTest, DeletionsInARowComeBackInTheirOrder) {
  OpenLines({"E:: a b c d e #noinherit"});
  ChangesRecord changes = Begin();
  // The values from index 2 on are deleted one by one, which makes three changes for c, d and e.
  // The modifier is no value and stays.
  KillAllToksAfter(Ref("E"), 2, 0);
  StopRememberingChanges(changes);
  ASSERT_EQ(Values("E"), (Strings{"a", "b"}));
  EXPECT_EQ(changes.list->count, 3);
  UndoChanges(changes);
  EXPECT_EQ(Values("E"), (Strings{"a", "b", "c", "d", "e"}));
  std::vector<SInt16> codes = Codes("E");
  // The values that come back belong in front of the modifier, so it must still be the last token.
  EXPECT_EQ(codes.back(), tModifier);
}

// An undo that puts a deleted attribute back parses the entry again from its
// text; the edits undone after that land on the new attributes and must be
// written out, whatever count of edits the attribute saw before (its
// version stamps are small and wrap).
TEST_F(UndoTest, EditsUndoneIntoAnEntryParsedAgainAreWrittenAfterAnyEditCount) {
  // A stale stamp does harm only at a count where it happens to equal the new one, so every count
  // from 0 to 259 gets a script of its own.
  for (int earlier = 0; earlier < 260; earlier++) {
    OpenLines({"E:: a", "\tL: x y z", "\tGone: 1"});
    // Writing w and x in turn makes every write change the text. After three writes the value is
    // w, after four it is x, so `before` can be read only after the loop.
    for (int k = 0; k < earlier; k++) SetATok(Ref("E>>L"), 0, const_cast<char*>(k % 2 ? "x" : "w"));
    const std::string before = Definition("E");
    ChangesRecord changes = Begin();
    KillATok(Ref("E>>L"), 0, 0);
    // This comes last so that it is undone first: Gone returns, the entry is parsed again, and the
    // deletion in L is then undone on the new attribute.
    KillAttribType(Ref("E"), "Gone");
    StopRememberingChanges(changes);
    ASSERT_EQ(Definition("E"), "E:: a\r\tL: y z\r") << earlier;
    UndoChanges(changes);
    ASSERT_EQ(Definition("E"), before) << "after " << earlier << " earlier edits";
    Close(opened.back());
  }
}

// Random runs of sets, adds and deletions on an entry of literals, checked
// against a plain model; each run undone gives the entry back, and its redo
// gives the edited values again.
TEST_F(UndoTest, RandomEditRunsAreUndoneAndRedoneExactly) {
  UInt32 seed = 12345;
  auto next = [&seed](UInt32 n) {
    // Fixed seeds and this arithmetic repeat the same run everywhere. The upper bits are used
    // because the low bits of such a generator repeat after a short period.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int run = 0; run < 20; run++) {
    OpenLines({"E:: v0 v1 v2 v3 #noinherit", "\tAttr: keep"});
    const Strings original = Values("E");
    Strings model = original;
    ChangesRecord changes = Begin();
    for (int step = 0; step < 12; step++) {
      std::string text = "t" + std::to_string(run) + "_" + std::to_string(step);
      // The range takes in the place just past the last value. There a set or an add appends and a
      // deletion changes nothing, as in the model. The extra 1 also keeps next from dividing by
      // zero once the model is empty.
      auto which = static_cast<SInt16>(next(static_cast<UInt32>(model.size()) + 1));
      switch (next(3)) {
        case 0:
          SetOrAddATok(Ref("E"), which, text.data());
          if (which < static_cast<SInt16>(model.size()))
            model[which] = text;
          else
            model.push_back(text);
          break;
        case 1:
          AddATok(Ref("E"), which, 0, text.data());
          model.insert(model.begin() + which, text);
          break;
        default:
          KillATok(Ref("E"), which, 0);
          if (which < static_cast<SInt16>(model.size())) model.erase(model.begin() + which);
          break;
      }
      ASSERT_EQ(Values("E"), model) << run << " " << step;
    }
    StopRememberingChanges(changes);
    ChangesRecord redo = UndoChangesWithRedo(changes);
    EXPECT_EQ(Values("E"), original) << run;
    // Undoing the redo record must end at the final model, after all twelve steps, not at some
    // state in between.
    UndoChanges(redo);
    EXPECT_EQ(Values("E"), model) << run;
    EXPECT_EQ(Codes("E").back(), tModifier) << run;
    EXPECT_EQ(Values("E>>Attr"), (Strings{"keep"})) << run;
    Close(opened.back());
  }
}

// The same with expressions: deletions of any value and rewrites of
// expression texts, undone to the original texts.
TEST_F(UndoTest, RandomExpressionEditRunsAreUndoneExactly) {
  UInt32 seed = 777;
  auto next = [&seed](UInt32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int run = 0; run < 15; run++) {
    OpenLines({"E:: a 1+1 b 2*3 c", "\tAttr: 4-1"});
    const Strings original = Expressions("E");
    Strings model = original;
    ChangesRecord changes = Begin();
    // The loop stops when all values are deleted, since next(0) would divide by zero.
    for (int step = 0; step < 8 && !model.empty(); step++) {
      auto which = static_cast<SInt16>(next(static_cast<UInt32>(model.size())));
      if (next(2) == 0) {
        KillATok(Ref("E"), which, 1);
        model.erase(model.begin() + which);
      } else {
        // Expressions compares texts and not results, so run 3, step 2 is expected back as 3+2 and
        // not as 5.
        std::string text = std::to_string(run) + "+" + std::to_string(step);
        GetOrSetExpression(Ref("E"), which, text.data(), 0, expr_WRITE_EXPR);
        model[which] = text;
      }
      ASSERT_EQ(Expressions("E"), model) << run << " " << step;
    }
    StopRememberingChanges(changes);
    UndoChanges(changes);
    EXPECT_EQ(Expressions("E"), original) << run;
    // The attribute is not touched by the edits, so neither they nor the undo may change its text.
    EXPECT_EQ(Expressions("E>>Attr"), (Strings{"4-1"})) << run;
    Close(opened.back());
  }
}

}  // namespace
}  // namespace edit_test
