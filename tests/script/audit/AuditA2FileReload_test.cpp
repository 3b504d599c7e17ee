// A data file named in a script is read again when its modification date
// moves on, on the next evaluation, unless turbo mode holds the cache.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundations/FileRec.h"
#include "platform/files/Files.h"
#include "script/DataFiles.h"
#include "script/TokenRead.h"
#include "script/operators/OperatorsTestSupport.h"
#include "shell/DefaultPaths.h"

namespace {

// Evaluates one script over a data file that is rewritten between evaluations, with turbo mode
// switched on and off. SetUp points the default folder globals at a throwaway folder, and TearDown
// puts them back. A test calls Write before Touch, since writing the file sets its date as well.
struct FileReloadTest : OperatorsTest {
  std::string dir;
  SInt16 savedVRefNum = 0;
  SInt32 savedDir = 0;
  std::string savedScriptPath;

  void SetUp() override {
    OperatorsTest::SetUp();
    if (IsSkipped()) return;
    char pattern[] = "/tmp/mentova-reload-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::filesystem::create_directory(dir + "/data");
    savedVRefNum = defaultVRefNum;
    savedDir = defaultProjectDir;
    savedScriptPath = g_ScriptPath;
    ASSERT_EQ(GetPOSIXFolderID(dir, &defaultVRefNum, &defaultProjectDir), noErr);
    Write("script.txt", "");
    FileRec script{};
    ASSERT_EQ(Str2FileRec(&script, "script.txt"), noErr);
    ASSERT_EQ(SetDefaultURL(&script), noErr);
    SetDefaultPath(defaultVRefNum);
    TurboMode(0);
  }
  void TearDown() override {
    TurboMode(0);
    if (!dir.empty()) {
      EmptyFileRefs();
      DiscardFileRefs();
    }
    OperatorsTest::TearDown();
    // An empty dir means SetUp stopped before it saved the globals, so restoring them would write
    // the members' initial zeros over the real values.
    if (dir.empty()) return;
    defaultVRefNum = savedVRefNum;
    defaultProjectDir = savedDir;
    if (savedVRefNum) SetDefaultPath(savedVRefNum);
    std::strcpy(g_ScriptPath, savedScriptPath.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << bytes;
  }
  // Moves the file's modification date on, as an edit would.
  void Touch(const std::string& name) {
    FSSpec spec;
    ASSERT_EQ(FSPathMakeFSSpec(dir + "/" + name, &spec), noErr);
    CatInfo info;
    ASSERT_EQ(FSpGetCatInfo(&spec, &info), noErr);
    // Adding 10 to the date just read makes it later than the first write's date even when both
    // writes got the same one.
    ASSERT_EQ(FSpSetModDate(&spec, info.modDate + 10), noErr);
  }
};

TEST_F(FileReloadTest, AnEditedFileIsReadAgainOnTheNextEvaluationUnlessTurboIsOn) {
  const char* script = "@FileRef({:data:w.txt})";
  Write("data/w.txt", "a b");
  EXPECT_EQ(Joined(script), "a b");

  Write("data/w.txt", "c d e");
  Touch("data/w.txt");
  // The file already holds the new words under a later date, so only the mode accounts for the old
  // ones. The same edit shows once the mode is off, without another Touch.
  TurboMode(1);
  EXPECT_EQ(Joined(script), "a b") << "turbo mode keeps the cached words";
  TurboMode(0);
  EXPECT_EQ(Joined(script), "c d e");
  EXPECT_EQ(Joined(script), "c d e") << "the reloaded words are cached in turn";
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

}  // namespace
