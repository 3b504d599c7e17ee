// The run set-up entries: log and time entries, the subject-number entry,
// grouping criteria and subject-information item definitions.
#include <cstring>
#include <string>

#include "builder_factors/forms/FormsFixture.h"
#include "builder_factors/setup/SubjectInfoEntries.h"
#include "foundations/messages/Messages.h"

namespace {

using forms_test::Strings;
using SubjectInfoEntriesTest = forms_test::FormsTest;

const Strings kEntriesBlocks = {"#> SubjectInfo", "#> LogFile", "#> OtherConfiguration", "#> InterfaceDefinition",
                         "#> End"};

// The list is taken by value, so a test can pass a braced list and get back the extended copy.
Strings WithBlocks(Strings lines) {
  lines.insert(lines.end(), kEntriesBlocks.begin(), kEntriesBlocks.end());
  return lines;
}

// Prompt and record count from 1, where 1 means never, so they are one more than the time code: 4
// leads to RunStart and LogRunStart. The record is zeroed first, and the name is copied without a
// length check.
SubInfoTokenRec Item(const char* name, short prompt, short record, short console) {
  SubInfoTokenRec r{};
  std::strcpy(r.name, name);
  std::strcpy(r.dcod, "DataTypes");
  std::strcpy(r.type, "Text");
  r.curPrompt = prompt;
  r.curRecord = record;
  r.storeInConsole = console;
  return r;
}

TEST_F(SubjectInfoEntriesTest, ALogEntryIsMadeCompleteOnce) {
  OpenLines(WithBlocks({"Exp:: 1"}));
  // The second pass finds both entries already there and must leave them as they are, without
  // listing LogRunStart twice in RunStart.
  for (int twice = 0; twice < 2; twice++) {
    ASSERT_NE(GetLogEntry(time_RunStart), nullptr);
    EXPECT_EQ(Values("LogRunStart>>Dialog"), (Strings{"LogInfo"}));
    EXPECT_EQ(Expressions("RunStart"), (Strings{"LogRunStart"}));
  }
  EXPECT_EQ(BlockOf("LogRunStart"), "LogFile");
  EXPECT_EQ(BlockOf("RunStart"), "OtherConfiguration");
  EXPECT_EQ(GetLogEntry(0), nullptr) << "\"Never\" has no entry";
  char name[] = "Age";
  // The return value is the time at which the name was logged.
  EXPECT_EQ(StoreInLogFile(name), time_RunStart);
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Age"}));
}

TEST_F(SubjectInfoEntriesTest, TheStandardSetUpCreatesTheSubjectNameAndCounts) {
  OpenLines(WithBlocks({"Exp:: 1"}));
  // Only the question about the subject name is answered; a second question would show up in the
  // count of seen messages.
  answers() = {MSG_OK};
  EXPECT_EQ(InsureStdSubjectNumAndGroup(0), 1);
  EXPECT_EQ(seen().size(), 1u) << "logged and counted without a second question";
  // The expression keeps its quotes, while the value below is the text without them.
  EXPECT_EQ(Expressions("SubjectName"), (Strings{"\"SUBJECT NAME\""}));
  EXPECT_EQ(Values("SubjectName"), (Strings{"SUBJECT NAME"}));
  EXPECT_EQ(BlockOf("SubjectName"), "SubjectInfo");
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"SubjectName"}));
  for (const char* count : {"SubjectCount", "RunCount", "GroupRunCount"})
    EXPECT_EQ(Values(std::string("SubjectNumAndGroup>>") + count), (Strings{"1"})) << count;
  EXPECT_EQ(Values("SubjectNumAndGroup>>Dialog"), (Strings{"SubjectNumAndGroup"}));
  EXPECT_EQ(Expressions("RunStart"), (Strings{"LogRunStart", "SubjectNumAndGroup"}));

  // Here the name exists and is already logged at the run's end, so nothing is left to ask. The
  // existing RunCount of 5 must survive while the two missing counts are filled in with 1.
  OpenLines(WithBlocks({"SubjectName:: Ann", "LogRunEnd:: SubjectName", "SubjectNumAndGroup::", " RunCount: 5"}));
  seen().clear();
  EXPECT_EQ(InsureStdSubjectNumAndGroup(0), 1);
  // Reporting each text tells more than a count would if an unexpected question appears.
  for (auto& m : seen()) ADD_FAILURE() << m.text;
  EXPECT_EQ(Values("SubjectNumAndGroup>>RunCount"), (Strings{"5"}));
  EXPECT_EQ(Values("SubjectNumAndGroup>>SubjectCount"), (Strings{"1"}));
  EXPECT_EQ(Values("SubjectNumAndGroup>>GroupRunCount"), (Strings{"1"}));
}

TEST_F(SubjectInfoEntriesTest, DecliningTheStandardSetUpStopsWithoutWriting) {
  OpenLines(WithBlocks({"Exp:: 1"}));
  // Answers are used in order, one for each question. With the argument 1 the counts are a
  // question of their own, so declining both leaves the file untouched and still returns 1.
  answers() = {MSG_CANCEL, MSG_CANCEL};  // no subject name, no subject number entry
  EXPECT_EQ(InsureStdSubjectNumAndGroup(1), 1) << "optional: go on";
  EXPECT_EQ(seen().size(), 2u);
  EXPECT_EQ(Ref("SubjectName"), nullptr);
  EXPECT_EQ(Ref("SubjectNumAndGroup"), nullptr);
  seen().clear();
  answers() = {MSG_CANCEL};
  EXPECT_EQ(InsureStdSubjectNumAndGroup(0), 1);
  EXPECT_EQ(seen().size(), 1u) << "not optional: the counts are made without asking";
  EXPECT_NE(Ref("SubjectNumAndGroup"), nullptr);

  // The name exists but is not logged, so the first question is about logging. Declining it ends
  // the set-up before the counts are reached.
  OpenLines(WithBlocks({"SubjectName:: Ann"}));
  answers() = {MSG_CANCEL};  // do not log it
  EXPECT_EQ(InsureStdSubjectNumAndGroup(1), 1);
  EXPECT_EQ(Ref("SubjectNumAndGroup"), nullptr) << "stops at once";
  EXPECT_EQ(Ref("LogRunStart"), nullptr);
}

TEST_F(SubjectInfoEntriesTest, ItemDefinitionsAreGroupsOfThreeSeparatedBySemicolons) {
  OpenLines(WithBlocks({"D::", " Items:", "Age:: 3", "Sex:: f", "Hand:: r"}));
  EntryRef* items = Ref("D>>Items");
  SubInfoTokenRec age = Item("Age", 1, 1, 0);
  AddSubInfoTokenRec(items, 0, &age);
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Age", "DataTypes", "Text"}));
  SubInfoTokenRec sex = Item("Sex", 1, 1, 0);
  // Inserting at row 0 puts the new group in front and adds the semicolon after it, so Age moves
  // to row 1.
  AddSubInfoTokenRec(items, 0, &sex);
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Sex", "DataTypes", "Text", ";", "Age", "DataTypes", "Text"}));
  SubInfoTokenRec hand = Item("Hand", 4, 4, 1);
  // Row 2 equals the number of rows present, so this appends, and the semicolon goes before the
  // new group.
  AddSubInfoTokenRec(items, 2, &hand);
  EXPECT_EQ(Expressions("D>>Items"), (Strings{"Sex", "DataTypes", "Text", ";", "Age", "DataTypes", "Text", ";",
                                              "Hand", "DataTypes", "Text"}));
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Hand"}));
  EXPECT_EQ(Expressions("RunStart"), (Strings{"LogRunStart", "Hand"}));
  EXPECT_EQ(Expressions("Console"), (Strings{"Hand"}));
  EXPECT_EQ(BlockOf("Console"), "InterfaceDefinition");

  dataTypes.attribCount = 2;
  // The type "Text" has to match the second row although its case differs, and curType counts from
  // 1, which gives 2.
  TypeAttribDesc descs[2] = {};
  std::strcpy(descs[0].cprompt, "Number");
  std::strcpy(descs[1].cprompt, "text");
  dataTypes.attribs = descs;
  SubInfoTokenRec read{};
  ASSERT_EQ(GetSubInfoTokenRec(items, 2, &read), 1);
  EXPECT_STREQ(read.name, "Hand");
  EXPECT_STREQ(read.value, "r");
  EXPECT_EQ(read.curType, 2);
  EXPECT_EQ(read.curPrompt, 4);
  EXPECT_EQ(read.curRecord, 4);
  EXPECT_EQ(read.storeInConsole, 1);
  // Row 0 is now Sex, which was added with prompt 1 and so appears in no time entry.
  ASSERT_EQ(GetSubInfoTokenRec(items, 0, &read), 1);
  EXPECT_EQ(read.curPrompt, 1) << "never";
  EXPECT_EQ(GetSubInfoTokenRec(items, 3, &read), 0) << "no such row";

  // An item name is an entry's name, never a path to some attribute.
  OpenLines({"D::", " Items: D>>Items DataTypes Text"});
  EXPECT_EQ(GetSubInfoTokenRec(Ref("D>>Items"), 0, &read), 0);
  // The table still points at the local array, which is gone once the test returns, so the pointer
  // is cleared here.
  dataTypes = TypeDesc{};
}

TEST_F(SubjectInfoEntriesTest, OnlyTheFirstSixTimesCountWhenReadingBack) {
  OpenLines(WithBlocks({"Late:: 1", "RunBreak:: Late", "LogRunBreak:: Late", "LogRunEnd:: Other", "Other:: 2"}));
  char late[] = "Late", other[] = "Other", gone[] = "Gone", empty[] = "", log[] = "Log";
  EXPECT_EQ(GetWhenOf(late, empty), 1) << "\"Never\"";
  // Late is logged only at RunBreak, a time that does not count here, so it reads back as 1, the
  // same as an item that is not logged at all.
  EXPECT_EQ(GetWhenOf(late, log), 1);
  EXPECT_EQ(IsLogged(late, nullptr, nullptr), 0);
  EXPECT_EQ(IsLogged(other, nullptr, nullptr), time_RunEnd);
  // IsLogged gives the time itself and GetWhenOf one more, since 1 is taken by "Never".
  EXPECT_EQ(GetWhenOf(other, log), time_RunEnd + 1);
  EXPECT_EQ(IsLogged(gone, nullptr, nullptr), 0);
}

TEST_F(SubjectInfoEntriesTest, GroupingCriteriaPairANameWithItsValue) {
  OpenLines(WithBlocks({"Age:: 30", "Sex:: f"}));
  char age[] = "Age", sex[] = "Sex";
  // The result is the position of the name counted from 1. Each criterion takes two tokens, so the
  // first is at 1 and the second at 3.
  EXPECT_EQ(MakeGroupCriteria(age, 1), 1);
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Age", "@\"Age\""}));
  EXPECT_EQ(Values("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Age", "30"}));
  EXPECT_EQ(Expressions("LogRunStart"), (Strings{"Age"})) << "a criterion is logged";
  EXPECT_EQ(MakeGroupCriteria(sex, 0), 3);
  // With the flag 0 the criterion is not logged, so Sex must not join Age.
  EXPECT_EQ(Ref("LogRunStart") ? Expressions("LogRunStart") : Strings{}, (Strings{"Age"}));

  struct Modulo {
    short written;
    Strings token;
  };
  // A modulo of -1 is written as the word Groups and 3 as a plain number, and both must read back
  // as they were set.
  for (const Modulo& m : {Modulo{-1, {"Groups"}}, Modulo{3, {"3"}}}) {
    SetCriteriaModulo(age, m.written);
    EXPECT_EQ(Values("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age"), m.token);
    EXPECT_EQ(GetCriteriaModulo(age), m.written);
  }
  // Zero is stored by removing the attribute, so reading a missing one also gives 0.
  SetCriteriaModulo(age, 0);
  EXPECT_EQ(GetCriteriaModulo(age), 0);
  EXPECT_EQ(Ref("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age"), nullptr);

  // The modulo is set again so that removing the criterion can be seen to take it along.
  SetCriteriaModulo(age, 2);
  RemoveGroupCriteria(age);
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Sex", "@\"Sex\""}));
  EXPECT_EQ(Ref("SubjectNumAndGroup>>GroupSpecs>>Modulo>>Age"), nullptr);
  // This text is in the list, but as the second token of its pair, where no name is looked for.
  char atSex[] = "@\"Sex\"";
  RemoveGroupCriteria(atSex);
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Sex", "@\"Sex\""})) << "only names count";
  // The name is wrapped in quotes after the @, so a quote inside it would end it early.
  char bad[] = "A\"ge";
  EXPECT_EQ(MakeGroupCriteria(bad, 0), -1) << "a name that cannot be quoted is refused";
  EXPECT_EQ(Expressions("SubjectNumAndGroup>>GroupSpecs"), (Strings{"Sex", "@\"Sex\""}));
}

TEST_F(SubjectInfoEntriesTest, ACriterionIsRenamedOrDroppedInEveryGroup) {
  OpenLines(WithBlocks({"Exp::", " Groups: G1 G2 G3", "G1::", " Criteria:", "  Age:> 20", "   @:>> Age", "G2::",
                        " Criteria:", "  Age:> 30", "   @:>> Age", "  Sex:> m", "G3:: 1"}));
  Current("Exp");
  char age[] = "Age", years[] = "Years";
  RenameCriteria(age, years);
  for (const char* g : {"G1", "G2"}) {
    EXPECT_EQ(Ref(std::string(g) + ">>Criteria>>Age"), nullptr) << g;
    EXPECT_EQ(Values(std::string(g) + ">>Criteria>>Years>>@"), (Strings{"Years"})) << g;
  }
  EXPECT_EQ(Values("G2>>Criteria>>Years"), (Strings{"30"}));
  // A null new name drops the criterion, and the Sex criterion beside it in G2 must stay.
  RenameCriteria(years, nullptr);
  EXPECT_EQ(Ref("G1>>Criteria>>Years"), nullptr);
  EXPECT_EQ(Values("G2>>Criteria>>Sex"), (Strings{"m"}));
}

TEST_F(SubjectInfoEntriesTest, KillTokenInListLooksOnlyAtEveryNthPosition) {
  OpenLines({"L:: a b c b"});
  char b[] = "B", c[] = "c";
  // A step of 2 looks at indexes 0 and 2, which hold a and c. The c goes and its index, 2, is
  // returned.
  EXPECT_EQ(KillTokenInList(Ref("L"), c, 2), 2);
  EXPECT_EQ(Values("L"), (Strings{"a", "b", "b"}));
  // The list is now a b b, so the b at index 1 is skipped and the one at 2 is removed, although
  // the search is for a capital B. Afterwards only index 0 is looked at, which gives -1.
  EXPECT_EQ(KillTokenInList(Ref("L"), b, 2), 2);
  EXPECT_EQ(KillTokenInList(Ref("L"), b, 2), -1);
  EXPECT_EQ(KillTokenInList(nullptr, b, 1), -1);
}

}  // namespace
