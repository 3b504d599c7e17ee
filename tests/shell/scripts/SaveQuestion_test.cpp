// The save question before a close: cancel, no, yes, the save without a
// question under autoSave 2, and a failing write that must stop the close.
#include "shell/scripts/SaveQuestion.h"

#include <cstring>

#include "foundations/files/SafeSave.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ScriptFiles.h"
#include "shell/ShellFixture.h"

namespace {

short answer = 1;
int asked = 0;
short Answer(const char*) {
  ++asked;
  return answer;
}

struct SaveQuestionTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    path = appDir + "/exp.txt";
    original = std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) + "\rEntry: X\r";
    WriteFile(path, original);
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "exp.txt");
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    script = OpenScript(&rec, 80000);
    ASSERT_NE(script, nullptr);
    asked = 0;
  }
  void TearDown() override {
    safe_save_test::FailNthWrite(0);
    configDirty = 0;
    if (script) CloseScript(script);
    ShellTest::TearDown();
  }
  std::string path, original;
  ScriptRec* script = nullptr;
};

TEST_F(SaveQuestionTest, AnswersDecideWhetherTheCloseGoesOn) {
  struct Case {
    const char* what;
    short autoSave, reply;
    int fail;  // n-th write fails
    short result;
    int asked;
    SInt16 dirtyAfter;
  };
  const Case cases[] = {
      {"cancel", 0, 4, 0, 0, 1, 1},
      {"no", 0, 2, 0, 1, 1, 1},
      {"yes", 0, 1, 0, 1, 1, 0},
      {"autoSave 2", 2, 4, 0, 1, 0, 0},
      {"yes, write fails", 0, 1, 1, 0, 1, 1},
  };
  for (const Case& c : cases) {
    options.autoSave = c.autoSave;
    answer = c.reply;
    asked = 0;
    configDirty = 1;
    safe_save_test::FailNthWrite(c.fail);
    EXPECT_EQ(CheckForSave(Answer), c.result) << c.what;
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(configDirty, c.dirtyAfter) << c.what;
    EXPECT_EQ(ReadFile(path).empty(), false) << c.what;
    safe_save_test::FailNthWrite(0);
  }
  // The failed write kept the saved file as it was.
  EXPECT_EQ(ReadFile(path).substr(0, original.size() - 1), original.substr(0, original.size() - 1));
}

}  // namespace
