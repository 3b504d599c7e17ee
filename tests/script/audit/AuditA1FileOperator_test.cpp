// The one-operand "f^" record has no end element behind its operand: the
// operator reads that one operand and gives what "FileRef" gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundations/FileRec.h"
#include "platform/files/Files.h"
#include "script/DataFiles.h"
#include "script/operators/OperatorsTestSupport.h"
#include "shell/DefaultPaths.h"

namespace {

struct FileOperatorTest : OperatorsTest {
  std::string dir;
  SInt16 savedVRefNum = 0;
  SInt32 savedDir = 0;
  std::string savedScriptPath;

  void SetUp() override {
    OperatorsTest::SetUp();
    // A skip in the base set-up returns only from that call, so it is checked here; dir then stays
    // empty and TearDown restores nothing.
    if (IsSkipped()) return;
    char pattern[] = "/tmp/mentova-fileop-XXXXXX";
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
  }
  void TearDown() override {
    if (!dir.empty()) {
      EmptyFileRefs();
      DiscardFileRefs();
    }
    OperatorsTest::TearDown();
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
};

TEST_F(FileOperatorTest, TheFileOperatorReadsItsOneOperandLikeTheFunction) {
  Write("data/w.txt", "alpha, \"two words\" {three word run}\r");
  EXPECT_EQ(Joined("@f^{:data:w.txt}"), "alpha two words three word run");
  // Quotes and braces each hold one item together, so the file gives three items although the
  // joined text shows six words.
  EXPECT_EQ(Joined("ListSize(f^{:data:w.txt})"), "3");
  EXPECT_EQ(Joined("@f^{:data:w.txt}"), Joined("@FileRef({:data:w.txt})"));
  EXPECT_EQ(messages.count(), 0u) << (messages.count() ? messages.last().text : "");
}

}  // namespace
