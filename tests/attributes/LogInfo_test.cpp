// LogInfo's LOG lines and MakeFileName's names.
#include "attributes/EditorFrame.h"
#include "shell/dialogs/DialogTestSupport.h"
#include "shell/services/DialogRunner.h"

namespace {

using LogInfoTest = DialogTest;

TEST_F(LogInfoTest, WritesOneLineAReferenceWithTheSubjectNameMarked) {
  OpenLog("start\n");
  Entry("subjectname", "\"Ann Lee\"");
  Entry("Subj", "4\rGroup: B");
  EntryRef* info = Entry("Info", "^subjectname ^Subj Subj>>Group");
  EXPECT_EQ(RunDCODCommand(info, "LogInfo", nullptr), 1);
  // The newline after "start" reads back as a return, and a blank line parts the old text from the
  // new. Each line starts with two tabs. The subject name gets a double colon and keeps its
  // quotes; the plain reference Subj>>Group is written under its full path.
  EXPECT_EQ(LogText(), "start\r\r\t\tsubjectname:: \"Ann Lee\"\r\t\tSubj: 4\r\t\tSubj>>Group: B\r");
}

TEST_F(LogInfoTest, LineEndsInsideAValueBecomeBlanks) {
  OpenLog("");
  Entry("Note", "\"a\rb\"");
  EXPECT_EQ(RunDCODCommand(Entry("Info", "^Note"), "LogInfo", nullptr), 1);
  const std::string log = LogText();
  // The one return left ends the line itself. Had the one between a and b been kept, there would
  // be two.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), 1) << log;
}

TEST_F(LogInfoTest, WithoutALogItIsACancel) {
  EXPECT_EQ(RunDCODCommand(Entry("Info", "x"), "LogInfo", nullptr), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "There is no open log file.");
  // The header names the editor and then the entry it was run on.
  EXPECT_EQ(messages.last().header, "LogInfo (\"Info\")");
}

using MakeFileNameTest = DialogTest;

TEST_F(MakeFileNameTest, PiecesInitialsAndFolder) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // UseInitials takes the first character of each word in capitals, so "ann marie lee" gives AML,
  // while the number 42 stays whole. In Odd the words give 1, a full stop, the byte E9 unchanged,
  // and B.
  Entry("Who", "\"ann marie lee\"\rUseInitials: TRUE");
  Entry("Num", "42\rUseInitials: TRUE");
  Entry("Run", "3");
  Entry("Odd", "\"1st .dot \xE9t\xE9 b\"\rUseInitials: TRUE");
  Entry("Sneaky", "\"../a:b\"");
  // In F6 the slash and the colon become underscores, since both part folders in paths. F5's
  // literal is split because \xE9B would be read as one hex escape.
  const Case cases[] = {
      {"F1", "x\rStrings: @Who @Run", "AML3"},
      {"F2", "x\rStrings: Data @Num", "Data42"},
      {"F3", "x\rStrings: @Run\rFolder: Out\rUseDir: FALSE", "3"},
      {"F4", "x\rStrings: @Run\rFolder: Out\rUseDir: TRUE", "3 @ Out"},
      {"F5", "x\rStrings: @Odd", "1.\xE9" "B"},
      {"F6", "x\rStrings: @Sneaky", ".._a_b"},
      {"F7", "x", ""},
  };
  for (const Case& c : cases) {
    EntryRef* ref = Entry(c.name, c.text);
    EXPECT_EQ(RunDCODCommand(ref, "MakeFileName", nullptr), 1) << c.text;
    const char* v = GetATokWithInfoAndVersions(ref, 0, nullptr, nullptr);
    EXPECT_EQ(std::string(v ? v : ""), c.expected) << c.text;
  }
}

TEST_F(MakeFileNameTest, NameOverTheLimitKeepsTheOldValue) {
  // Four times 250 characters ask for a name of 1000. The run fails before the entry is written,
  // so "old" stays.
  Entry("Long", "\"" + std::string(250, 'a') + "\"");
  EntryRef* ref = Entry("F", "old\rStrings: @Long @Long @Long @Long");
  EXPECT_EQ(RunDCODCommand(ref, "MakeFileName", nullptr), 0);
  EXPECT_EQ(First(ref), "old");
  ASSERT_GE(messages.count(), 1u);
  // The first message is the one compared, as others may follow it.
  EXPECT_EQ(messages.all()[0].text, "String is too long to be used as a file name");
}

}  // namespace
