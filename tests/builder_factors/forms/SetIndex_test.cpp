// The set-index expressions of "Indices": reading their kind and writing
// one, with the entries each kind needs.
#include <string>

#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/CrossingInfo.h"
#include "builder_factors/forms/FormsFixture.h"
#include "foundations/messages/Messages.h"

namespace {

using forms_test::Strings;
using SetIndexTest = forms_test::FormsTest;

TEST_F(SetIndexTest, TheIndexKindIsReadFromTheExpression) {
  OpenLines({"Exp1::", " Groups: G1", "L::", " Factors: a b c d e f g",
             "  Indices:> DEFAULT @SubjectNumber SubjectNumAndGroup->RunCount \"Exp1\">>Groups->Current 3+1 "
             "@\"RunNumber\" GetToks(SubjectNumAndGroup>>GroupRunCount)"});
  Current("Exp1");
  EntryRef* indices = Ref("L>>Factors>>Indices");
  // The expected kinds in token order, from 10 for DEFAULT to 3 for the GetToks call. The sum 3+1
  // fits no known form and reads as 8, the same answer a missing token gives.
  const short kinds[] = {10, 1, 5, 6, 8, 2, 3};
  for (short pos = 0; pos < 7; pos++) EXPECT_EQ(ReadSetIndexType(indices, pos), kinds[pos]) << pos;
  EXPECT_EQ(ReadSetIndexType(indices, 9), 8) << "no token";
  Current("");
  // This token read as 6 while Exp1 was current, so recognising the group form depends on the
  // current experiment as well as on the text.
  EXPECT_EQ(ReadSetIndexType(indices, 3), 8) << "no current experiment";
}

TEST_F(SetIndexTest, TheGroupIndexNeedsTheExperimentsGroups) {
  OpenLines({"Exp1::", " Groups: G1 G2", "L::", " Factors: a", "  Indices:> DEFAULT"});
  Current("Exp1");
  EntryRef* indices = Ref("L>>Factors>>Indices");
  EXPECT_EQ(WriteSetIndexType(indices, 0, indexby_Group), 1);
  EXPECT_EQ(Expressions("L>>Factors>>Indices"), (Strings{"\"Exp1\">>Groups->Current"}));
  // "Current" is not in the opened lines: writing the index has to add it, starting at 1, or the
  // expression would refer to nothing.
  EXPECT_EQ(Values("Exp1>>Groups>>Current"), (Strings{"1"}));
  EXPECT_EQ(ReadSetIndexType(indices, 0), indexby_Group);

  OpenLines({"Exp1::", " Trials: 1", "L::", " Factors: a", "  Indices:> DEFAULT"});
  Current("Exp1");
  // The entry is looked up again because the earlier reference belongs to the script opened
  // before.
  EXPECT_EQ(WriteSetIndexType(Ref("L>>Factors>>Indices"), 0, indexby_Group), 0);
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen().back().text, BuilderString(_msg_EXPERIMENT_HAS_NO_GRPS));
  EXPECT_EQ(seen().back().header, "Set Index");
  EXPECT_EQ(Values("L>>Factors>>Indices"), (Strings{"DEFAULT"})) << "the token is kept";
  Current("");
  EXPECT_EQ(WriteSetIndexType(Ref("L>>Factors>>Indices"), 0, indexby_Group), 0);
  EXPECT_EQ(seen().back().text, BuilderString(_msg_NO_CURRENT_EXP));
}

TEST_F(SetIndexTest, AnExperimentNameThatCannotBeQuotedIsRefused) {
  OpenLines({"L::", " Factors: a", "  Indices:> DEFAULT"});
  // The index expression puts the experiment's name between quotes, so a quote inside the name
  // would end it early. The entry is made directly instead of from script lines.
  char name[] = "Bad\"Name";
  ASSERT_NE(AllocNewEntry(name, 1), nullptr);
  AddATok(AllocNewEntry(const_cast<char*>("Holder"), 1), -1, 0, const_cast<char*>("x"));
  EntryRef* bad = Ref("Bad\"Name");
  ASSERT_NE(bad, nullptr);
  // With "Groups" present, the refusal can only come from the name and not from the check for
  // missing groups.
  LocateOrCreateAttrib(bad, "Groups");
  Current("Bad\"Name");
  EXPECT_EQ(WriteSetIndexType(Ref("L>>Factors>>Indices"), 0, indexby_Group), 0);
  EXPECT_EQ(seen().back().text, BuilderString(_msg_NAME_CANT_BE_QUOTED));
  EXPECT_EQ(Expressions("L>>Factors>>Indices"), (Strings{"DEFAULT"}));
}

TEST_F(SetIndexTest, TheSubjectNumberIndexAsksToCreateItsEntries) {
  OpenLines({"L::", " Factors: a", "  Indices:> DEFAULT", "#> SubjectInfo", "Other:: 1", "#> End"});
  EntryRef* indices = Ref("L>>Factors>>Indices");
  // No answers are queued, so the hook leaves the message's default result as it is.
  EXPECT_EQ(WriteSetIndexType(indices, 0, indexby_SubjectInGroup), 0) << "Cancel is the default";
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen().back().header, "Set Index");
  EXPECT_EQ(seen().back().icon, 2);
  EXPECT_EQ(Ref("SubjectNumber"), nullptr);
  EXPECT_EQ(Expressions("L>>Factors>>Indices"), (Strings{"DEFAULT"}));

  // The answers are taken from the front, one for each message, so their order must follow the
  // order of the questions.
  answers() = {MSG_OK, MSG_OK};  // create the entry, then the subject name
  EXPECT_EQ(WriteSetIndexType(Ref("L>>Factors>>Indices"), 0, indexby_SubjectInGroup), 1);
  EXPECT_NE(Ref("SubjectNumber"), nullptr);
  // The opened script already has this block with another entry in it, and the new entry must land
  // inside it.
  EXPECT_EQ(BlockOf("SubjectNumber"), "SubjectInfo");
  EXPECT_EQ(Expressions("L>>Factors>>Indices"), (Strings{"@SubjectNumber"}));
  EXPECT_NE(Ref("SubjectNumAndGroup"), nullptr);
  // One message came from the cancelled call and two from this one.
  EXPECT_EQ(seen().size(), 3u) << "the subject name was logged without a question";

  // Both queued answers are used up by now, so a question here would get its default button.
  EXPECT_EQ(WriteSetIndexType(Ref("L>>Factors>>Indices"), 0, indexby_Run), 1);
  EXPECT_EQ(Expressions("L>>Factors>>Indices"), (Strings{"SubjectNumAndGroup->RunCount"}));
  // Custom still reports success, although the token stays as it was.
  EXPECT_EQ(WriteSetIndexType(Ref("L>>Factors>>Indices"), 0, indexby_Custom), 1);
  EXPECT_EQ(Expressions("L>>Factors>>Indices"), (Strings{"SubjectNumAndGroup->RunCount"})) << "custom writes nothing";
  EXPECT_EQ(WriteSetIndexType(Ref("L>>Factors>>Indices"), 0, indexby_Default), 1);
  EXPECT_EQ(Expressions("L>>Factors>>Indices"), (Strings{"DEFAULT"}));
}

}  // namespace
