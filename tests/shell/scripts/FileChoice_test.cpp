// Which chosen files are taken as a script or project: the type and the
// creator decide, not the name.
#include "shell/scripts/FileChoice.h"

#include <cstring>

#include "platform/files/FinderInfo.h"
#include "shell/ShellFixture.h"

namespace {

// Gives AcceptScriptOrProjectFile files whose Finder type and creator are set beforehand, and
// checks its answer, the type it hands back and the message shown. The contents are "x" in each
// case, so the decision cannot rest on them.
struct FileChoiceTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
  }
};

TEST_F(FileChoiceTest, TextOfAnyCreatorOrOurCreatorIsTaken) {
  struct Case {
    const char* name;
    OSType type, creator;
    short accepted;
  };
  // 'TEXT' passes with either creator, while 'SETS' passes with 'vlmr' and not with 'xxxx', even
  // under a name ending in .txt.
  const Case cases[] = {
      {"ours.txt", 'TEXT', 'vlmr', 1},
      {"other editor.txt", 'TEXT', 'ttxt', 1},
      {"project", 'SETS', 'vlmr', 1},
      {"foreign project.txt", 'SETS', 'xxxx', 0},
      {"picture", 'PICT', 'ttxt', 0},
  };
  for (const Case& c : cases) {
    messages.clear();
    const std::string path = appDir + "/" + c.name;
    WriteFile(path, "x");
    FInfo info{};
    info.fdType = c.type;
    info.fdCreator = c.creator;
    ASSERT_EQ(SetPOSIXFinderInfo(path, &info), noErr);
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "%s", c.name);
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    OSType type = 0;
    EXPECT_EQ(AcceptScriptOrProjectFile(&rec, &type), c.accepted) << c.name;
    // The type is handed back for a refused file as well, so a caller cannot take a filled-in type
    // as acceptance.
    EXPECT_EQ(type, c.type) << c.name;
    if (c.accepted) {
      EXPECT_EQ(messages.count(), 0u) << c.name;
    } else {
      ASSERT_EQ(messages.count(), 1u) << c.name;
      EXPECT_EQ(messages.last().header, "Choose Script or Project");
      EXPECT_EQ(messages.last().text, "This document is not in the required format.");
    }
  }
}

}  // namespace
