// Saving a script: changed entries are rewritten, the script file and the
// files it includes for writing back are saved safely, library includes
// are left alone, and a failed write keeps both the old file and the need
// to save.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundations/files/SafeSave.h"
#include "script/edit/EditInterface.h"
#include "script/edit/ScriptWrite.h"
#include "script/edit/write/WriteTestSupport.h"
#include "script/read/files/ScriptFileFixture.h"
#include "script/values/AttribLocation.h"

using namespace write_test;

namespace {

struct SaveTest : ScriptFileTest {
  void TearDown() override {
    safe_save_test::FailNthWrite(0);
    ScriptFileTest::TearDown();
  }
  EntryRef* Path(const char* path) {
    std::string copy(path);
    return LocateEntry(copy.data());
  }
  bool BackupsLeft() {
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
      if (e.path().string().ends_with(".ssbk")) return true;
    return false;
  }
  // A main script with a written-back include and a library include.
  void WriteScripts() {
    main = Header() + "# A script\r" + "Exp::\r\tGroups: G1   # the groups\r\tTitle: \"My Exp\"\r" +
           "#include inc.txt\r" + "#library lib.txt\r" + "T1:: x\r\r";
    inc = Header() + "Inc:: 1 2\r";
    lib = Header() + "Lib:: a\r";
    Write("main.txt", main);
    Write("inc.txt", inc);
    Write("lib.txt", lib);
  }
  std::string main, inc, lib;
};

}  // namespace

TEST_F(SaveTest, OneChangedAttributeLeavesEveryOtherByte) {
  WriteScripts();
  ASSERT_NE(Open("main.txt"), nullptr);
  EntryRef* groups = Path("Exp>>Groups");
  ASSERT_NE(groups, nullptr);
  char g2[] = "G2";
  SetOrAddATok(groups, 0, g2);
  EXPECT_EQ(configDirty, 1);
  EXPECT_EQ(SaveConfig(), 0);
  std::string expected = main;
  expected.replace(expected.find("G1"), 2, "G2");
  EXPECT_EQ(Read("main.txt"), expected);
  EXPECT_EQ(Read("inc.txt"), inc);
  EXPECT_EQ(Read("lib.txt"), lib);
  EXPECT_EQ(configDirty, 0);
  EXPECT_FALSE(BackupsLeft());
  EXPECT_TRUE(seen().empty());
}

TEST_F(SaveTest, AWrittenBackIncludeIsSavedAndALibraryIsNot) {
  WriteScripts();
  ASSERT_NE(Open("main.txt"), nullptr);
  EntryRef* incEntry = Path("Inc");
  EntryRef* libEntry = Path("Lib");
  ASSERT_TRUE(incEntry && libEntry);
  SetLiteral(incEntry, 1, "two");
  SetLiteral(libEntry, 0, "b");
  EXPECT_EQ(SaveConfig(), 0);
  EXPECT_EQ(Read("main.txt"), main);
  EXPECT_EQ(Read("inc.txt"), Header() + "Inc:: 1 two\r");
  EXPECT_EQ(Read("lib.txt"), lib);
  EXPECT_FALSE(BackupsLeft());
}

TEST_F(SaveTest, AFailedIncludeIsWrittenBackAsItsLineOnly) {
  Write("main.txt", Header() + "#include missing.txt\rA:: 1\r");
  answer() = 1;
  ASSERT_NE(Open("main.txt"), nullptr);
  seen().clear();
  SetLiteral(Path("A"), 0, "2");
  EXPECT_EQ(SaveConfig(), 0);
  EXPECT_EQ(Read("main.txt"), Header() + "#include missing.txt\rA:: 2\r");
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing.txt"));
  EXPECT_TRUE(seen().empty());
}

// Saving writes CR line ends whatever the file was read with, include
// and library lines too, and the included files read with them.
TEST_F(SaveTest, EveryLineIsSavedWithACrWhateverEndItWasReadWith) {
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    auto lines = [&](std::initializer_list<std::string> list) {
      std::string text;
      for (const std::string& l : list) text += l + end;
      return text;
    };
    const std::string header = Header().substr(0, Header().size() - 1);
    Write("main.txt", lines({header, "A:: 1", "#include inc.txt", "#library lib.txt", "B:: 2"}));
    Write("inc.txt", lines({header, "Inc:: 1 2"}));
    Write("lib.txt", lines({header, "Lib:: a"}));
    ScriptRec* s = Open("main.txt");
    ASSERT_NE(s, nullptr);
    SetLiteral(Path("A"), 0, "3");
    SetLiteral(Path("Inc"), 1, "two");
    EXPECT_EQ(SaveConfig(), 0);
    EXPECT_EQ(Read("main.txt"), Header() + "A:: 3\r#include inc.txt\r#library lib.txt\rB:: 2\r");
    EXPECT_EQ(Read("inc.txt"), Header() + "Inc:: 1 two\r");
    EXPECT_TRUE(seen().empty());
    Close(s);
  }
}

struct FailureCase {
  const char* what;
  int failWrite;     // the n-th checked write fails
  bool failClose;    // the first close (the included file's) fails
  bool mainKept;     // main.txt keeps its old bytes
  bool incKept;
};

TEST_F(SaveTest, AFailedWriteKeepsTheOldFileAndTheNeedToSave) {
  const FailureCase cases[] = {
      {"first write of the script", 1, false, true, false},
      {"write of the included file", 4, false, false, true},
      {"close of the included file", 0, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteScripts();
    ScriptRec* s = Open("main.txt");
    ASSERT_NE(s, nullptr);
    SetLiteral(Path("Exp>>Groups"), 0, "G2");
    SetLiteral(Path("Inc"), 0, "one");
    seen().clear();
    safe_save_test::FailNthWrite(c.failWrite);
    if (c.failClose) safe_save_test::FailNextClose();
    EXPECT_EQ(SaveConfig(), 1);
    safe_save_test::FailNthWrite(0);
    EXPECT_EQ(configDirty, 1);
    EXPECT_EQ(Read("main.txt") == main, c.mainKept);
    EXPECT_EQ(Read("inc.txt") == inc, c.incKept);
    if (!c.mainKept) {
      EXPECT_NE(Read("main.txt").find("G2"), std::string::npos);
    }
    EXPECT_FALSE(BackupsLeft());
    ASSERT_FALSE(seen().empty());
    EXPECT_EQ(seen()[0].header, GlobalString(sc_FILE_ERROR));
    // Saving again once the fault is gone writes everything.
    seen().clear();
    EXPECT_EQ(SaveConfig(), 0);
    EXPECT_EQ(configDirty, 0);
    EXPECT_EQ(Read("inc.txt"), Header() + "Inc:: one 2\r");
    Close(s);
  }
}

TEST_F(SaveTest, AFolderThatCannotBeWrittenKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind this user";
  WriteScripts();
  ASSERT_NE(Open("main.txt"), nullptr);
  SetLiteral(Path("Exp>>Groups"), 0, "G2");
  chmod(dir.c_str(), 0555);
  EXPECT_EQ(SaveConfig(), 1);
  chmod(dir.c_str(), 0755);
  EXPECT_EQ(Read("main.txt"), main);
  EXPECT_EQ(configDirty, 1);
}

// Cancel in the file-error message gives the save up: the new file goes,
// the old one takes its name again.
TEST_F(SaveTest, CancelInAFileErrorRestoresTheOldFile) {
  WriteScripts();
  ASSERT_NE(Open("main.txt"), nullptr);
  SetLiteral(Path("Exp>>Groups"), 0, "G2");
  safe_save_test::FailNthWrite(2);
  DoCancelProc = DoCancelStack;
  answer() = MSG_CANCEL;
  SInt32 result = ShelterProc([](Ptr) -> SInt32 { return SaveConfig() + 10; }, nullptr);
  DoCancelProc = nullptr;
  answer() = kDefaultAnswer;
  EXPECT_EQ(result, 0);  // unwound to the shelter
  EXPECT_EQ(Read("main.txt"), main);
  EXPECT_EQ(Read("inc.txt"), inc);
  EXPECT_FALSE(BackupsLeft());
  EXPECT_EQ(configDirty, 1);
}

// An included file whose folder went away cannot be written: the script
// itself is saved, the save still reports the failure.
TEST_F(SaveTest, AnIncludedFileThatCannotBeWrittenIsAFailedSave) {
  std::filesystem::create_directory(dir + "/sub");
  Write("sub/inc.txt", Header() + "Inc:: 1\r");
  const std::string text = Header() + "#include :sub:inc.txt\rA:: 1\r";
  Write("main.txt", text);
  SInt16 vol = 0;
  SInt32 folder = 0;
  HGetVol(nullptr, &vol, &folder);
  HSetVol(nullptr, defaultVRefNum, defaultProjectDir);
  ScriptRec* script = Open("main.txt");
  ASSERT_NE(script, nullptr);
  ASSERT_TRUE(seen().empty()) << seen()[0].text;
  SetLiteral(Path("Inc"), 0, "2");
  SetLiteral(Path("A"), 0, "3");
  std::filesystem::remove_all(dir + "/sub");
  EXPECT_EQ(SaveConfig(), 1);
  HSetVol(nullptr, vol, folder);
  EXPECT_EQ(configDirty, 1);
  EXPECT_EQ(Read("main.txt"), Header() + "#include :sub:inc.txt\rA:: 3\r");
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_NE(seen()[0].text.find("inc.txt"), std::string::npos);
  EXPECT_FALSE(BackupsLeft());
}

// The edits of the editing interface and of attribute location come out
// of a save as the experimenter would have typed them.
TEST_F(SaveTest, EditsThroughTheInterfacesAreSavedInPlace) {
  Write("main.txt", Header() + "# keep\r" + "Exp::  one two three # why\r\tOld: 1\r\t\tUnder:> 2\r\tKeep: k   # c\r" +
                        "Other:: x\r");
  ASSERT_NE(Open("main.txt"), nullptr);
  EntryRef* exp = Path("Exp");
  ASSERT_NE(exp, nullptr);
  KillATok(exp, 1, 1);
  char four[] = "four";
  AddATok(exp, -1, 0, four);
  KillAttribType(exp, "Old");
  EntryRef* added = LocateOrCreateAttrib(exp, "Added");
  ASSERT_NE(added, nullptr);
  char value[] = "a b";
  SetOrAddATok(added, 0, value);
  char renamed[] = "Experiment";
  ChangeEntryName(exp, renamed);
  EXPECT_EQ(SaveConfig(), 0);
  EXPECT_EQ(Read("main.txt"), Header() + "# keep\r" + "Experiment::  one three # why\r\tfour\r\tKeep: k   # c\r" +
                                  "\tAdded: \"a b\"\r" + "Other:: x\r");
  EXPECT_EQ(configDirty, 0);
}
