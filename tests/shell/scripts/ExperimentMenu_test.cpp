// Bringing a project's list in line with the edited script: every token
// kept (not a fixed number), removed experiments leave the list and the
// menu, another script's active name makes ours inactive; and 'CUR#' 401.
#include "shell/scripts/ExperimentMenu.h"

#include <cstring>

#include "platform/menus/MenuBar.h"
#include "script/model/ScriptStrings.h"
#include "script/read/ScriptFiles.h"
#include "shell/ShellFixture.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/startup/DefaultPaths.h"

namespace {

struct ExperimentMenuTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    const std::string path = appDir + "/project";
    CreateResFilePath(path.c_str());
    HomeResource = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(HomeResource, 0);
    opened.push_back(HomeResource);
    ForgetExList();
    loadedState = project_loaded;
    CurrentConfigID = 5;
  }
  void TearDown() override {
    if (script) CloseScript(script);
    if (MenuHandle m = GetMenuHandle(kExperimentMenuID)) {
      DeleteMenu(kExperimentMenuID);
      DisposeMenu(m);
    }
    ForgetExList();
    CurrentConfigID = 0;
    CurrentInChange = 0;
    ShellTest::TearDown();
  }
  void Load(int experiments) {
    if (script) CloseScript(script);
    std::string body = "Experiments::";
    std::string entries;
    for (int i = 1; i <= experiments; ++i) {
      body += (i % 10 == 0 ? "\r E" : " E") + std::to_string(i);
      entries += "E" + std::to_string(i) + ":: x\r";
    }
    WriteFile(appDir + "/exp.txt", std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) +
                                       "\r" + body + "\r" + entries);
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "exp.txt");
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    script = OpenScript(&rec, 80000);
    ASSERT_NE(script, nullptr);
  }
  static int Items() {
    MenuHandle m = GetMenuHandle(kExperimentMenuID);
    return m ? CountMenuItems(m) : -1;
  }
  ScriptRec* script = nullptr;
};

TEST_F(ExperimentMenuTest, EveryTokenIsKeptAndRemovedOnesLeaveTheMenu) {
  // Another script of the project already has an active "E3".
  ExpStruct other{};
  std::snprintf(other.name, sizeof other.name, "E3");
  other.active = 1;
  other.pos = 1;
  other.confRef = 9;
  AddToZYMList(ExList(), &other, 0);

  Load(60);
  EXPECT_EQ(UpdateExperimentEntries(), 1);
  EXPECT_EQ(messages.count(), 1u);  // E3 clashes
  int ours = 0;
  for (SInt16 i = 0; i < exList->count; ++i) ours += static_cast<ExpStruct*>(GetFromList(exList, i))->confRef == 5;
  EXPECT_EQ(ours, 60);
  EXPECT_EQ(Items(), 60);  // 59 of ours and the other script's E3
  EXPECT_EQ(GetExpConfig("E60"), (60 << 16) + 5);

  // Unchanged: nothing to do.
  EXPECT_EQ(UpdateExperimentEntries(), 1);

  Load(58);
  EXPECT_EQ(UpdateExperimentEntries(), 1);
  EXPECT_EQ(Items(), 58);
  EXPECT_EQ(GetExpConfig("E59"), 0);
  EXPECT_EQ(GetExpConfig("E60"), 0);
  // The first of the current script's records in list order is current,
  // and that is what 'CUR#' 401 holds.
  ASSERT_GT(CurrentInChange, 0);
  EXPECT_EQ(static_cast<ExpStruct*>(GetFromList(exList, CurrentInChange - 1))->confRef, 5);
  UseResFile(HomeResource);
  Handle cur = Get1Resource('CUR#', 401);
  ASSERT_NE(cur, nullptr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(*cur);
  EXPECT_EQ((bytes[0] << 8) | bytes[1], CurrentInChange - 1);
}

TEST_F(ExperimentMenuTest, PositionsBeyondOneByteAreReportedAndLeftOut) {
  Load(257);
  messages.clear();
  EXPECT_EQ(UpdateExperimentEntries(), 1);
  EXPECT_EQ(messages.count(), 2u) << "E256 and E257";
  EXPECT_EQ(exList->count, 255);
  EXPECT_EQ(GetExpConfig("E255"), (255 << 16) + 5);
  EXPECT_EQ(GetExpConfig("E256"), 0);
}

}  // namespace
