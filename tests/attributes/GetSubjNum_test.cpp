// Subject and run numbers read from LOG fixtures, and the group choice.
#include <fstream>
#include <sstream>

#include "attributes/AttributeModules.h"
#include "attributes/SubjectNumbers.h"
#include "script/edit/EditInterface.h"
#include "shell/dialogs/DialogTestSupport.h"
#include "shell/services/DialogRunner.h"

namespace {

// Sets up an experiment "Exp" with groups G1 and G2 and a subject name entry. Tests that compare
// groups define G1 and G2 themselves; the others leave them undefined. No log is opened here, so a
// test that needs one opens it first.
struct GetSubjNumTest : DialogTest {
  void SetUp() override {
    DialogTest::SetUp();
    Entry("Exp", "1\rGroups: ^G1 ^G2");
    subjectName = Entry("SubjectName", "nobody");
    SetCurrentExperiment("Exp");
  }
  void OpenFixture(const char* name) {
    // Read as binary so that the fixture's line ends reach the log unchanged.
    std::ifstream in(std::string(MENTOVA_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    OpenLog(text.str());
  }
  struct Numbers {
    std::string subject, run, subjects, runs, groupRuns;
  };
  // Runs 'SN&G' on a fresh entry and reads back what it wrote.
  Numbers Counts(const std::string& current, const std::string& attributes = "") {
    std::string name = current;
    SetOrAddATok(subjectName, 0, name.data());
    // The counter gives each call an entry of its own (N1, N2 and so on), so attributes written by
    // an earlier call in the same test cannot be read back as this call's answer.
    EntryRef* ref = Entry(("N" + std::to_string(++made)).c_str(), "x" + attributes);
    DCODParams params{nullptr, ref, 0};
    // The return value says that the message was answered, returnValue that the numbers were
    // worked out; the entry's first value then becomes TRUE.
    EXPECT_EQ(GetSubjNumMain('SN&G', 0, &params, 0), 1);
    EXPECT_EQ(params.returnValue, 1);
    EXPECT_EQ(First(ref), "TRUE");
    return {Attr(ref, "SubjectNumber"), Attr(ref, "RunNumber"), Attr(ref, "SubjectCount"), Attr(ref, "RunCount"),
            Attr(ref, "GroupRunCount")};
  }
  int made = 0;
  EntryRef* subjectName = nullptr;
};

// The expected texts come in the order subject, run, subject count, run count, group run count.
void ExpectNumbers(const GetSubjNumTest::Numbers& n, const char* s, const char* r, const char* sc, const char* rc,
                   const char* gc) {
  EXPECT_EQ(n.subject, s);
  EXPECT_EQ(n.run, r);
  EXPECT_EQ(n.subjects, sc);
  EXPECT_EQ(n.runs, rc);
  EXPECT_EQ(n.groupRuns, gc);
}

TEST_F(GetSubjNumTest, NumbersFromTheLog) {
  OpenLog("");
  ExpectNumbers(Counts("Newcomer"), "1", "1", "1", "1", "1");
  OpenFixture("returning.log");
  // Number 7 and run 3 stand beside counts of 1 and 2, so a returning subject's numbers are not
  // simply taken from the counts. A new subject's are: S3 becomes subject 3 of 3, on its first
  // run.
  ExpectNumbers(Counts("ann"), "7", "3", "1", "2", "2");
  OpenFixture("two-subjects.log");
  ExpectNumbers(Counts("S3"), "3", "1", "3", "3", "3");
}

TEST_F(GetSubjNumTest, ReturningSubjectWithoutLoggedNumbersKeepsItsPlace) {
  OpenFixture("a-b-a.log");
  Numbers n = Counts("A");
  EXPECT_EQ(n.subject, "1");
  EXPECT_EQ(n.run, "3");
  // The same log and subject with USE_HIGHEST give 2 in place of 1, so the option changes the
  // number of a subject already known.
  n = Counts("A", "\rOptions: USE_HIGHEST");
  EXPECT_EQ(n.subject, "2");
}

TEST_F(GetSubjNumTest, ModulusDecidesTheGroup) {
  OpenFixture("group-three.log");
  // The marks after the colons nest the 2 under Modulo and then Group. Group numbers are then
  // compared by remainder: 1 and 3 both leave 1, so the logged run and this one make 2. With group
  // 2 the remainders are 0 and 1, and this run stands alone.
  EXPECT_EQ(Counts("Y", "\rGroupSpecs: Group 1\rModulo:>\rGroup:>> 2").groupRuns, "2") << "1 and 3 match";
  EXPECT_EQ(Counts("Y", "\rGroupSpecs: Group 2\rModulo:>\rGroup:>> 2").groupRuns, "1") << "3 and 2 differ";
  EXPECT_EQ(Counts("Y", "\rGroupSpecs: Group 1").groupRuns, "1") << "plain comparison";
}

TEST_F(GetSubjNumTest, FreeTextInTheLogChangesNoNumber) {
  OpenFixture("comment.log");
  // The same five ones as for an empty log: the comment in the log adds no subject and no run.
  ExpectNumbers(Counts("Bob"), "1", "1", "1", "1", "1");
  OpenFixture("other-experiment.log");
  ExpectNumbers(Counts("Zed"), "1", "2", "1", "2", "2");
}

TEST_F(GetSubjNumTest, OddGroupSpecsAbandonsTheCall) {
  OpenLog("");
  std::string ann = "Ann";
  SetOrAddATok(subjectName, 0, ann.data());
  // GroupSpecs is read as pairs of a name and a value. "Group 1" is a pair, "Extra" lacks its
  // value, and the call stops before it writes any number.
  EntryRef* ref = Entry("Odd", "x\rGroupSpecs: Group 1 Extra");
  EXPECT_EQ(RunDCODCommand(ref, "GetSubjNum", nullptr), 0);
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "A reference is missing a value on the parameters line.");
  EXPECT_EQ(Attr(ref, "SubjectNumber"), "<none>");
}

TEST_F(GetSubjNumTest, WithoutALogItReportsAndCancels) {
  EntryRef* ref = Entry("NoLog", "x");
  EXPECT_EQ(RunDCODCommand(ref, "GetSubjNum", nullptr), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "There is no open log file.");
}

TEST_F(GetSubjNumTest, MatchableSpecLeavesOutTheNumbers) {
  // The two number names are refused in any case of letters, so they do not take part in matching
  // groups.
  EXPECT_EQ(MatchableSpec("subjectnumber"), 0);
  EXPECT_EQ(MatchableSpec("RUNNUMBER"), 0);
  EXPECT_EQ(MatchableSpec("Group"), 1);
}

// These tests set CalculateNumbers to FALSE, which leaves just the choice of a group; that is why
// they can run with no open log.
struct SubjectNumAndGroupTest : GetSubjNumTest {};

TEST_F(SubjectNumAndGroupTest, MatchingGroupBecomesCurrent) {
  Entry("G1", "1\rCriteria:\rHand:> left");
  Entry("G2", "1\rCriteria:\rHand:> right");
  // RIGHT finds the group whose criterion is "right", so case is ignored. G2 stands second in the
  // experiment's Groups, and Current becomes "2", counted from 1.
  EntryRef* ref = Entry("Choose", "x\rCalculateNumbers: FALSE\rGroupSpecs: Hand RIGHT");
  EXPECT_EQ(RunDCODCommand(ref, "SubjectNumAndGroup", nullptr), 1);
  EXPECT_EQ(Attr(LocateEntry(const_cast<char*>("Exp")), "Groups>>Current"), "2");
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(SubjectNumAndGroupTest, NoMatchingGroupIsReported) {
  Entry("G1", "1\rCriteria:\rHand:> left");
  Entry("G2", "1\rCriteria:\rHand:> right");
  // "both" fits neither left nor right, so the choice ends in a single message.
  EntryRef* ref = Entry("Choose", "x\rCalculateNumbers: FALSE\rGroupSpecs: Hand both");
  RunDCODCommand(ref, "SubjectNumAndGroup", nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("macthing"), std::string::npos);
}

}  // namespace
