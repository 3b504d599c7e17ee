// The editing interface: token edits by value number, their refusals and
// counters, expression texts, attribute heads and renaming.
#include "script/edit/EditInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "script/edit/editing/EditFixture.h"

namespace edit_test {
namespace {

// Drives token edits, expression reads and writes, renames and saving against small scripts opened
// from lines of text. A test opens its script, looks entries up by name or path, makes an edit,
// and then compares the error code, the values, the token codes or the change records. Value
// numbers start at zero and count an infix expression as one value. The dirty flag and version
// counters are globals, so tests set them or note them before the edit they measure.
TEST_F(EditTest, SettingALiteralToItsOwnTextChangesNothing) {
  OpenLines({"E:: a b c"});
  EntryRef* e = Ref("E");
  configDirty = 0;
  SInt16 general = scriptGeneralVersion;
  char version0 = e->entry->version[0];
  ChangesRecord changes = NewChangesRecord();
  // Changes are being recorded during the call, so the empty list below shows that the edit was
  // dropped before it made a record.
  StartRememberingChanges(changes);
  SetATok(e, 1, const_cast<char*>("b"));
  StopRememberingChanges(changes);
  EXPECT_EQ(changes.list->count, 0);
  EXPECT_EQ(scriptGeneralVersion, general);
  EXPECT_EQ(e->entry->version[0], version0);
  EXPECT_EQ(configDirty, 0);
  DisposeChanges(changes);
}

TEST_F(EditTest, SettingRaisesVersionsAndDirtiesUnlessDirtyingIsOff) {
  OpenLines({"E:: a b c"});
  EntryRef* e = Ref("E");
  for (SInt16 disabled : {0, 1}) {
    configDirty = 0;
    disableConfigDirty = disabled;
    // An impossible start value means the last check of the pass can only succeed if the edit
    // itself wrote the flag.
    scriptOperationsFlag = -1;
    SInt16 general = scriptGeneralVersion;
    char version0 = e->entry->version[0];
    char tree = e->entry->version[2];
    // The passes write different texts because setting a literal to the text it already has
    // changes nothing; a second x would leave the versions where they were.
    SetATok(e, 0, const_cast<char*>(disabled ? "y" : "x"));
    disableConfigDirty = 0;
    EXPECT_EQ(ConfigErr, 0);
    EXPECT_EQ(configDirty, disabled ? 0 : 1);
    EXPECT_EQ(scriptGeneralVersion, general + 1);
    EXPECT_EQ(e->entry->version[0], version0 + 1);
    EXPECT_EQ(e->entry->version[2], tree + 1);
    EXPECT_EQ(scriptOperationsFlag, OP_ENTRY_CHANGE);
  }
  EXPECT_EQ(Values("E"), (Strings{"y", "b", "c"}));
}

TEST_F(EditTest, SetOrAddReplacesAnExistingValueAndAppendsPastTheLast) {
  struct Case {
    SInt16 which;
    Strings after;
  };
  // The values of a b c are numbered 0 to 2, so 1 replaces b while 3 is one past the last and
  // appends.
  const Case cases[] = {{1, {"a", "z", "c"}}, {3, {"a", "b", "c", "z"}}};
  for (const auto& c : cases) {
    // The script is opened afresh for each case, so the second does not start from the first one's
    // edit.
    OpenLines({"E:: a b c"});
    SetOrAddATok(Ref("E"), c.which, const_cast<char*>("z"));
    EXPECT_EQ(ConfigErr, 0) << c.which;
    EXPECT_EQ(Values("E"), c.after) << c.which;
    Close(opened.back());
  }
}

TEST_F(EditTest, SettingPastTheEndIsReportedAsSuch) {
  OpenLines({"E:: a b c", "F:: 1 + 2 q"});
  SetATok(Ref("E"), 3, const_cast<char*>("z"));
  EXPECT_EQ(ConfigErr, ReplacePastEnd);
  // F has two values, 3 and q, because 1 + 2 counts once; number 2 is therefore already past its
  // end.
  SetATok(Ref("F"), 2, const_cast<char*>("z"));
  EXPECT_EQ(ConfigErr, ReplacePastEnd);
  EXPECT_EQ(Values("E"), (Strings{"a", "b", "c"}));
}

TEST_F(EditTest, ValuesOfExpressionsCannotBeSetButLiteralsBesideThemCan) {
  OpenLines({"F:: 1 + 2 q"});
  SetATok(Ref("F"), 0, const_cast<char*>("z"));
  EXPECT_EQ(ConfigErr, CantSetTok);
  EXPECT_NE(Messages().find("no literal"), std::string::npos) << Messages();
  // The literal q is value 1, not 3, as the whole sum before it is value 0.
  SetATok(Ref("F"), 1, const_cast<char*>("r"));
  EXPECT_EQ(ConfigErr, 0);
  EXPECT_EQ(Values("F"), (Strings{"3", "r"}));
}

TEST_F(EditTest, AddingGoesInFrontOfTrailingModifiersAndBeforeAValue) {
  OpenLines({"E:: a b #noinherit", "F:: a b c"});
  // Position -1 means the end of the values, not of the tokens: c becomes token 2 and the modifier
  // moves to token 3.
  AddATok(Ref("E"), -1, 0, const_cast<char*>("c"));
  std::vector<SInt16> codes = Codes("E");
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(codes[2], tLit);
  EXPECT_EQ(codes[3], tModifier);
  EXPECT_EQ(Values("E"), (Strings{"a", "b", "c"}));
  AddATok(Ref("F"), 1, 0, const_cast<char*>("x"));
  EXPECT_EQ(Values("F"), (Strings{"a", "x", "b", "c"}));
  // F has four values by now, so filling up to 6 adds two zeros.
  FillToksUpTo(Ref("F"), 6, const_cast<char*>("0"));
  EXPECT_EQ(Values("F"), (Strings{"a", "x", "b", "c", "0", "0"}));
}

TEST_F(EditTest, AnAttributeHoldingTheMostTokensRefusesOneMore) {
  std::string line = "E::";
  // 32767 is the highest SInt16, the type used here for value numbers, so one more token would go
  // beyond that range.
  for (int i = 0; i < 32767; ++i) line += " x";
  OpenLines({line});
  ASSERT_EQ(CountTokens(Ref("E")), 32767);
  AddATok(Ref("E"), -1, 0, const_cast<char*>("y"));
  EXPECT_EQ(ConfigErr, CantSetTok);
  EXPECT_EQ(CountTokens(Ref("E")), 32767);
  EXPECT_NE(Messages().find("the most tokens"), std::string::npos);
}

TEST_F(EditTest, DeletingAnExpressionNeedsKillAll) {
  OpenLines({"F:: q 1 + 2 r"});
  // The last argument is what permits deleting an expression: with 0 the call is refused and the
  // count stays 3, with 1 it goes through.
  KillATok(Ref("F"), 1, 0);
  EXPECT_EQ(ConfigErr, CantSetTok);
  EXPECT_EQ(CountExpressions(Ref("F")), 3);
  KillATok(Ref("F"), 1, 1);
  EXPECT_EQ(ConfigErr, 0);
  EXPECT_EQ(CountExpressions(Ref("F")), 2);
  // The deleted expression keeps its place in the type array as tNull. It is no longer counted, so
  // r becomes value 1.
  EXPECT_EQ(Codes("F")[1], tNull);
  EXPECT_EQ(Values("F"), (Strings{"q", "r"}));
  KillATok(Ref("F"), 0, 1);
  EXPECT_EQ(Values("F"), (Strings{"r"}));
}

TEST_F(EditTest, KillAllAfterLeavesThatManyValues) {
  OpenLines({"E:: a b c d e", "F:: a 1 + 1 c"});
  // The number is how many values to keep: 2 leaves a and b.
  KillAllToksAfter(Ref("E"), 2, 0);
  EXPECT_EQ(ConfigErr, 0);
  EXPECT_EQ(Values("E"), (Strings{"a", "b"}));
  // A refused deletion ends the loop with the refusal's code.
  KillAllToksAfter(Ref("F"), 1, 0);
  // The c behind the sum is still there, so deletion starts at value 1 and meets the refusal
  // before it gets to c.
  EXPECT_EQ(ConfigErr, CantSetTok);
  EXPECT_EQ(Values("F"), (Strings{"a", "2", "c"}));
  KillAllToksAfter(Ref("F"), 1, 1);
  EXPECT_EQ(ConfigErr, 0);
  EXPECT_EQ(Values("F"), (Strings{"a"}));
  // A negative index deletes nothing and sets no code: the loop still ends.
  KillAllToksAfter(Ref("F"), -1, 1);
  EXPECT_EQ(Values("F"), (Strings{"a"}));
}

TEST_F(EditTest, EditsThroughAFileListReferenceAreRefusedAndEndTheirLoops) {
  OpenLines({"E:: a b c"});
  EntryRef* e = Ref("E");
  // E is an ordinary entry; only the type in its reference is changed for the calls below, and it
  // is put back before the values are read.
  UInt16 kind = e->b.type;
  e->b.type = FILE_LIST_REFERENCE;
  // This call and the next two want a certain number of values, which a refused edit never brings
  // nearer. The test finishes only if each loop stops at the refusal.
  KillAllToksAfter(e, 0, 1);
  FillToksUpTo(e, 10, const_cast<char*>("z"));
  ZYMList list = StringList({"p", "q", "r", "s"});
  SetAllExpressions(e, list);
  KillList(list);
  SetATok(e, 0, const_cast<char*>("z"));
  TokAddrRec addr{e, 0};
  SpecAddATok(&addr, const_cast<char*>("z"), tLit, [](char* t, EntryType*) { return DuplicateString(t); });
  EXPECT_EQ(ConfigErr, CantSetTok);
  e->b.type = kind;
  EXPECT_EQ(Values("E"), (Strings{"a", "b", "c"}));
}

TEST_F(EditTest, EmptyContentLineKeepsCommentsAndModifiers) {
  OpenLines({"E:: a 1 + 2 # note", "\tb #noinherit"});
  EmptyContentLine(Ref("E"));
  // The count is zero although tokens remain, because comments and modifiers are not values.
  EXPECT_EQ(CountExpressions(Ref("E")), 0);
  std::vector<SInt16> codes = Codes("E");
  EXPECT_NE(std::find(codes.begin(), codes.end(), tComment), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), tModifier), codes.end());
}

TEST_F(EditTest, CountExpressionsCountsOnlyValues) {
  std::string many = "E::";
  for (int i = 0; i < 20000; ++i) many += " x";
  struct Case {
    std::string line;
    SInt16 count;
  };
  // In the third line a and 1 + 2 make two values and the note none. In the fourth the quoted pair
  // is one value, which gives three with a and d.
  const Case cases[] = {{"E::", 0},
                        {"E:: a b c", 3},
                        {"E:: a 1 + 2 # note", 2},
                        {"E:: a \"b c\" d #noinherit", 3},
                        {many, 20000}};
  for (const auto& c : cases) {
    OpenLines({c.line});
    // The cut keeps a failure message short for the line of 20000 values.
    EXPECT_EQ(CountExpressions(Ref("E")), c.count) << c.line.substr(0, 40);
  }
}

TEST_F(EditTest, ExpressionTextsAreReadAndWritten) {
  OpenLines({"E:: a 1 + 2 \"b c\"", "\tAttr: x y"});
  char buffer[40];
  struct Case {
    const char* path;
    SInt16 which;
    const char* text;
  };
  // Texts come as the tokenizer cuts them: an infix expression is one token.
  const Case cases[] = {{"E", 0, "a"}, {"E", 1, "1+2"}, {"E", 2, "\"b c\""}, {"E>>Attr", 1, "y"}};
  for (const auto& c : cases) {
    EXPECT_NE(GetOrSetExpression(Ref(c.path), c.which, buffer, sizeof buffer, expr_READ_EXPR), 0);
    EXPECT_STREQ(buffer, c.text) << c.path << " " << c.which;
  }
  // E has expressions 0 to 2, so writing number 5 returns 0 and leaves the three texts as they
  // were.
  EXPECT_EQ(GetOrSetExpression(Ref("E"), 5, const_cast<char*>("q"), 0, expr_WRITE_EXPR), 0);
  EXPECT_EQ(Expressions("E"), (Strings{"a", "1+2", "\"b c\""}));
  GetOrSetExpression(Ref("E"), 1, const_cast<char*>("3 * 4"), 0, expr_WRITE_EXPR);
  EXPECT_EQ(Values("E"), (Strings{"a", "12", "b c"}));
  EXPECT_EQ(Values("E>>Attr"), (Strings{"x", "y"}));
}

TEST_F(EditTest, SetAllExpressionsLeavesExactlyTheTextsGiven) {
  struct Case {
    Strings texts;
  };
  // E starts with four expressions (a, b, 1 + 1 and d), so the cases shorten it to two, replace
  // all four and empty it.
  const Case cases[] = {{{"p", "2+2"}}, {{"p", "q", "r", "s"}}, {{}}};
  for (const auto& c : cases) {
    OpenLines({"E:: a b 1 + 1 d", "\tAttr: x", "F:: z"});
    ZYMList list = StringList(c.texts);
    SetAllExpressions(Ref("E"), list);
    KillList(list);
    EXPECT_EQ(Expressions("E"), c.texts);
    EXPECT_EQ(Values("E>>Attr"), (Strings{"x"}));
    EXPECT_EQ(Values("F"), (Strings{"z"}));
    Close(opened.back());
  }
}

TEST_F(EditTest, CopyEntryGivesTheExpressionsOfAnother) {
  OpenLines({"E:: a", "F:: 1+2 \"x y\""});
  CopyEntry(Ref("E"), Ref("F"));
  // The sum is copied as an expression rather than as its value 3, and the quoted text keeps its
  // quotes.
  EXPECT_EQ(Expressions("E"), (Strings{"1+2", "\"x y\""}));
  EXPECT_EQ(Values("E"), (Strings{"3", "x y"}));
}

TEST_F(EditTest, AttributeHeadsAreFoundByNameAndDepth) {
  struct Case {
    const char* text;
    const char* name;
    SInt16 depth;
    SInt16 result;
  };
  // A result is the offset just behind the head: Name:: ends at 6. LongAttr is no match for Attr,
  // so that search goes on to 19. Depth 2 needs the :> form, which ends at 14, and depth -1 needs
  // :[ behind the name, which ends at 6.
  const Case cases[] = {
      {"Name:: 1", "Name", 0, 6},
      {"x Attr: 1", "attr", 1, 7},
      {"x LongAttr: 1 Attr: 2", "Attr", 1, 19},
      {"x Sub: 1 Sub:> 2", "Sub", 2, 14},
      {"x Sub: 1", "Sub", 2, 8},
      {"x \"My Attr\": 1", "My Attr", 1, 12},
      {"in [ 1 2 ]", "in", -1, 0},
      {"x in:[ 1 2 ]", "in", -1, 6},
      {"nothing here", "Attr", 1, 12},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    std::string name = c.name;
    // A 0 in the table stands for the length of the text, which is what a search without a match
    // returns: 10 for the line with in [ 1 2 ].
    SInt16 want = c.result ? c.result : static_cast<SInt16>(text.size());
    EXPECT_EQ(LookForAttributeStart(text.data(), 0, name.data(), c.depth), want) << c.text;
  }
}

TEST_F(EditTest, RenamingAnEntryRefilesItAndRenamingAnAttributeRecordsTheWholeEntry) {
  OpenLines({"Old:: a", "\tAttr: x", "Other:: Old"});
  configStringsVersion = 0;
  ChangesRecord changes = NewChangesRecord();
  StartRememberingChanges(changes);
  ChangeEntryName(Ref("Old"), const_cast<char*>("New"));
  // This lookup by the new name works only because the entry rename before it has already refiled
  // the entry.
  ChangeAttribName(Ref("New"), const_cast<char*>("Attr"), const_cast<char*>("Renamed"));
  StopRememberingChanges(changes);
  EXPECT_EQ(Ref("Old"), nullptr);
  ASSERT_NE(Ref("New"), nullptr);
  EXPECT_EQ(Values("New>>Renamed"), (Strings{"x"}));
  EXPECT_GE(configStringsVersion, 2);
  ASSERT_EQ(changes.list->count, 2);
  // The list stays frozen while its records are read through pointers, and is thawed before it is
  // disposed of.
  FreezeList(changes.list);
  EXPECT_EQ(static_cast<ChangeRecord*>(GetFromList(changes.list, 0))->type, changeRenameEntry);
  EXPECT_EQ(static_cast<ChangeRecord*>(GetFromList(changes.list, 1))->type, changeDelAttrib);
  ThawList(changes.list);
  std::string def = Definition("New");
  EXPECT_EQ(def.rfind("New::", 0), 0u) << def;
  EXPECT_NE(def.find("Renamed:"), std::string::npos) << def;
  DisposeChanges(changes);
}

TEST_F(EditTest, InlineEntriesReplaceAValue) {
  OpenLines({"E:: a b"});
  SetInlineEntry(Ref("E"), 1, const_cast<char*>("Inner"));
  EXPECT_EQ(ConfigErr, 0);
  std::vector<SInt16> codes = Codes("E");
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[1], tInline);
  // The token may be read as an InlineType only because its code is tInline; a literal's token is
  // plain text.
  auto* inl = reinterpret_cast<InlineType*>(Ref("E")->entry->tokens[1]);
  ASSERT_NE(inl->entry, nullptr);
  EXPECT_EQ(inl->entry->line, -2);
  EXPECT_EQ(inl->entry->owner, Ref("E")->entry);
  EXPECT_STREQ(inl->name, "Inner");
}

TEST_F(EditTest, TopEntryAndReferenceWalkUpToTheTop) {
  OpenLines({"E:: a", "\tAttr: x", "\t\tSub:> y"});
  EntryRef* sub = Ref("E>>Attr>>Sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(TopEntry(sub->entry), Ref("E")->entry);
  EXPECT_EQ(TopReference(sub)->entry, Ref("E")->entry);
  // A null entry gives null back and also reports a message that names the function.
  EXPECT_EQ(TopEntry(nullptr), nullptr);
  EXPECT_NE(Messages().find("TopEntry"), std::string::npos);
}

TEST_F(EditTest, DeepAddsGoWhereTheValueComesFrom) {
  OpenLines({"E:: a Levels.*", "Levels:: one two three"});
  // E's values are a, one, two, three, so value 2 is the second of Levels. With the third argument
  // 1, x is put in front of it there, in Levels itself.
  AddATok(Ref("E"), 2, 1, const_cast<char*>("x"));
  EXPECT_EQ(Values("Levels"), (Strings{"one", "x", "two", "three"}));
  EXPECT_EQ(Values("E"), (Strings{"a", "one", "x", "two", "three"}));
  // With the third argument 0 the new token goes into E's own list, and Levels stays as it was.
  AddATok(Ref("E"), 0, 0, const_cast<char*>("y"));
  EXPECT_EQ(Values("E"), (Strings{"y", "a", "one", "x", "two", "three"}));
  EXPECT_EQ(Values("Levels"), (Strings{"one", "x", "two", "three"}));
}

TEST_F(EditTest, AttributeExpressionsAreWrittenInTheirOwnPlace) {
  OpenLines({"E:: a", "\tAttr: x y", "\tNext: z"});
  GetOrSetExpression(Ref("E>>Attr"), 1, const_cast<char*>("2*3"), 0, expr_WRITE_EXPR);
  EXPECT_EQ(Values("E>>Attr"), (Strings{"x", "6"}));
  EXPECT_EQ(Values("E"), (Strings{"a"}));
  EXPECT_EQ(Values("E>>Next"), (Strings{"z"}));
  infstr text = newinfstr(8);
  EXPECT_EQ(ReadExpressionText(Ref("E>>Attr"), 1, text), 1);
  EXPECT_STREQ(inftext(text), "2*3");
  // The attribute has only expressions 0 and 1, so asking for number 2 gives 0.
  EXPECT_EQ(ReadExpressionText(Ref("E>>Attr"), 2, text), 0);
  tossinfstr(text);
}

TEST_F(EditTest, AHiddenEntryKeepsItsTextWhenRenamed) {
  OpenLines({"A:: 1"});
  EntryRef* hidden = MakeHiddenEntry("Secret");
  ASSERT_NE(hidden, nullptr);
  AddATok(hidden, -1, 0, const_cast<char*>("v"));
  ChangeEntryName(hidden, const_cast<char*>("Renamed"));
  ASSERT_STREQ(hidden->entry->name, "Renamed");
  char* block = CopyEntryDefinition(hidden->entry);
  ASSERT_NE(block, nullptr);
  // The block holds two strings in a row. The second begins one past the first one's zero byte,
  // with the colon of the definition, so strlen alone sees only the first.
  EXPECT_EQ(block[std::strlen(block) + 1], ':');
  EXPECT_NE(std::string(block + std::strlen(block) + 1).find('v'), std::string::npos);
  ExpFree(block);
}

TEST_F(EditTest, AnEditedScriptSavesAndReopensWithTheEdit) {
  OpenLines({"# a comment that stays", "E:: a b", "\tAttr: x", "F:: keep  these   blanks"});
  const std::string before = Read("main.txt");
  SetATok(Ref("E>>Attr"), 0, const_cast<char*>("two words"));
  ASSERT_EQ(configDirty, 1);
  ASSERT_EQ(SaveConfig(), 0);
  EXPECT_EQ(configDirty, 0);
  const std::string after = Read("main.txt");
  // The new value contains a blank, so it has to be saved in quotes to read back as one value.
  EXPECT_NE(after.find("\"two words\""), std::string::npos) << after;
  EXPECT_NE(after.find("F:: keep  these   blanks"), std::string::npos) << after;
  EXPECT_NE(after.find("# a comment that stays"), std::string::npos) << after;
  // Closing and opening again makes the values below come from the saved file rather than from the
  // edited strings in memory.
  Close(opened.back());
  ASSERT_NE(Open("main.txt"), nullptr);
  EXPECT_EQ(Values("E>>Attr"), (Strings{"two words"}));
  EXPECT_EQ(Values("E"), (Strings{"a", "b"}));
}

// A bare word that names an entry is deleted as a token of its own entry:
// the named entry and the count of what is left stay whole, at every place.
TEST_F(EditTest, DeletingABareNameTokenLeavesTheNamedEntryAlone) {
  // Only literals, and an inline entry beside the names (the lookup path).
  for (const char* line : {"E:: C1 \"=>\" A1", "E:: Conditions[ ] C1 \"=>\" A1"}) {
    // An inline entry in front takes token 0, so the three names sit at 1 to 3 instead of 0 to 2.
    const SInt16 first = std::strstr(line, "[") ? 1 : 0;
    for (SInt16 at : {first, static_cast<SInt16>(first + 1), static_cast<SInt16>(first + 2)}) {
      SCOPED_TRACE(std::string(line) + " at " + std::to_string(at));
      OpenLines({line, "C1:: Never", "A1:: Beep[ 1 ]"});
      KillATok(Ref("E"), at, 1);
      EXPECT_EQ(ConfigErr, 0);
      // One of the three names is gone, which leaves two, plus the inline entry where there is
      // one.
      EXPECT_EQ(CountTokens(Ref("E")), first + 2);
      EXPECT_EQ(Values("C1"), (Strings{"Never"}));
      EXPECT_EQ(Expressions("A1"), (Strings{"Beep[ 1 ]"}));
      // Keeping zero values clears the rest, the inline entry included, and the entry C1 must
      // still be whole afterwards.
      KillAllToksAfter(Ref("E"), 0, 1);
      EXPECT_EQ(CountTokens(Ref("E")), 0);
      EXPECT_EQ(Values("C1"), (Strings{"Never"}));
      Close(opened.back());
    }
  }
}

}  // namespace
}  // namespace edit_test
