// The scripts of a project: adding one (its 'CONF' and experiments), the
// same one twice, and a moved one found again or not.
#include "shell/scripts/ProjectScripts.h"

#include <cstring>

#include "foundations/messages/StringConstants.h"
#include "platform/files/FileChooser.h"
#include "script/model/ScriptStrings.h"
#include "shell/ShellFixture.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/startup/DefaultPaths.h"

namespace {

// Follows a script's 'CONF' resource in a project through NewAddConfig, FigureConfigFile and
// RenameProjectConfig. The resource's name is the script's file name, its data is text that leads
// to the file, and its id ties the script to its records in the experiment list. The scripted
// chooser plays the user and gives the answers that a test has queued.
struct ProjectScriptsTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    const std::string path = appDir + "/project";
    CreateResFilePath(path.c_str());
    HomeResource = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(HomeResource, 0);
    opened.push_back(HomeResource);
    defaultVRefNum = appVRefNum;
    defaultProjectDir = appDirID;
    ForgetExList();
    SetFileChooser(&chooser);
    WriteFile(appDir + "/a.txt", std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) +
                                     "\rExperiments:: One Two\r");
    script = FileRec{};
    std::snprintf(script.name, sizeof script.name, "a.txt");
    script.vRefNum = appVRefNum;
    script.parID = appDirID;
  }
  void TearDown() override {
    SetFileChooser(nullptr);
    ForgetExList();
    ShellTest::TearDown();
  }
  // Looks in the current resource file alone, so the project must be current. When the resource is
  // missing, name is left as it was.
  std::string Conf(SInt16 id, std::string* name) {
    Handle h = Get1Resource('CONF', id);
    if (!h) return "(none)";
    SInt16 got;
    ResType type;
    Str255 pname;
    GetResInfo(h, &got, &type, pname);
    *name = std::string(reinterpret_cast<char*>(pname + 1), pname[0]);
    // The data is read as a C string, so it must end in a zero byte. It is copied before the
    // handle is released.
    std::string text = *h;
    ReleaseResource(h);
    return text;
  }
  ScriptedFileChooser chooser;
  FileRec script{};
};

TEST_F(ProjectScriptsTest, AddedOnceWithItsExperiments) {
  const SInt16 id = NewAddConfig(&script, 1);
  ASSERT_GT(id, 0);
  std::string name;
  EXPECT_EQ(Conf(id, &name), "a.txt");
  EXPECT_EQ(name, "a.txt");
  EXPECT_EQ(GetExpConfig("Two"), (2 << 16) + id);
  // A second add answers 0 in place of an id and tells the user once.
  EXPECT_EQ(NewAddConfig(&script, 1), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_ahs, "?"));
}

TEST_F(ProjectScriptsTest, MovedScriptIsLocatedOnlyWhenTheUserFindsIt) {
  const SInt16 id = NewAddConfig(&script, 1);
  ASSERT_GT(id, 0);
  std::filesystem::create_directories(appDir + "/moved");
  // Both the folder and the name change, so what the 'CONF' holds no longer leads to the file.
  std::filesystem::rename(appDir + "/a.txt", appDir + "/moved/b.txt");

  chooser.QueueCancel();
  FileRec config{};
  EXPECT_EQ(FigureConfigFile(id, &config), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("a.txt"), std::string::npos);

  messages.clear();
  FSSpec moved;
  ASSERT_EQ(FSPathMakeFSSpec(appDir + "/moved/b.txt", &moved), noErr);
  chooser.QueueChoice(moved);
  // The chosen file is written into the same 'CONF' id, which is why the later call finds the
  // script with no answer queued.
  EXPECT_EQ(FigureConfigFile(id, &config), 1);
  EXPECT_STREQ(config.name, "b.txt");
  std::string name;
  const std::string text = Conf(id, &name);
  EXPECT_EQ(name, "b.txt");
  EXPECT_NE(text.find("b.txt"), std::string::npos);
  // Found where it now lies, without asking.
  messages.clear();
  FileRec again{};
  EXPECT_EQ(FigureConfigFile(id, &again), 1);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ProjectScriptsTest, ScriptSavedUnderANewNameIsRenamedInTheProjectOnly) {
  const SInt16 id = NewAddConfig(&script, 1);
  ASSERT_GT(id, 0);
  FileRec saved = script;
  std::snprintf(saved.name, sizeof saved.name, "c.txt");
  // The new file is empty, so "One" can stay in the list just because renaming keeps the records
  // and does not scan the file again.
  WriteFile(appDir + "/c.txt", "");
  std::string name;
  loadedState = script_loaded;
  RenameProjectConfig(&script, &saved);
  EXPECT_EQ(Conf(id, &name), "a.txt") << "no project: nothing to rename";
  loadedState = project_loaded;
  projectVRefNum = appVRefNum;
  projectDirID = appDirID;
  RenameProjectConfig(&script, &saved);
  EXPECT_EQ(Conf(id, &name), "c.txt");
  EXPECT_EQ(name, "c.txt");
  EXPECT_EQ(GetExpConfig("One"), (1 << 16) + id) << "its experiments stay with it";
  // Put back by hand, since this fixture's own TearDown does not reset the state or the project's
  // folder.
  loadedState = none_loaded;
  projectVRefNum = 0;
  projectDirID = 0;
}

}  // namespace
