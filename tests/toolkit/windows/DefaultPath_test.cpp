// The default folder chosen from the script's, the project's and the
// application's folders by what is loaded and by the path option.
#include "toolkit/windows/DefaultPath.h"

#include <stdlib.h>

#include <filesystem>

#include "WindowsTestSupport.h"
#include "platform/files/FileSpec.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Checks which folder SetDefaultPath makes the default. The fixture creates three real directories
// and turns each into a volume and directory number pair; the tests write the shell's globals,
// call SetDefaultPath and compare defaultVRefNum and defaultProjectDir with the expected pair.
// Where a folder is expected, HGetVol must report the same one. These globals and the file
// system's default outlive a test, so TearDown puts them back.
struct Folder {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  bool operator==(const Folder&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Folder& f) { return os << f.vRefNum << ":" << f.dirID; }

class DefaultPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in this string's own buffer, so base_ may be copied from it only
    // after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    for (const char* name : {"script", "project", "app"}) std::filesystem::create_directory(base_ + "/" + name);
    script = FolderOf("script");
    project = FolderOf("project");
    app = FolderOf("app");
    HGetVol(nullptr, &savedVol_, &savedDir_);
  }
  void TearDown() override {
    // The default folder is moved back out of the temporary tree before remove_all deletes that
    // tree.
    HSetVol(nullptr, savedVol_, savedDir_);
    defaultVRefNum = 0;
    defaultProjectDir = 0;
    scriptDefaultVRefNum = 0;
    scriptDefaultDirID = 0;
    loadedState = none_loaded;
    options.defPathNames = PATH_FULL;
    AppVRefNum = projectVRefNum = 0;
    AppDirID = projectDirID = 0;
    std::filesystem::remove_all(base_);
  }
  Folder FolderOf(const char* name) const {
    Folder f;
    EXPECT_EQ(GetPOSIXFolderID(base_ + "/" + name, &f.vRefNum, &f.dirID), noErr);
    return f;
  }
  static Folder Default() { return Folder{defaultVRefNum, defaultProjectDir}; }

  Folder script, project, app;
  std::string base_;
  SInt16 savedVol_ = 0;
  SInt32 savedDir_ = 0;
};

TEST_F(DefaultPath, TheOptionAndWhatIsLoadedChooseTheFolder) {
  const Folder none{};
  struct Case {
    const char* name;
    short loaded;
    short option;
    bool scriptSet;
    bool projectSet;
    Folder expected;
  };
  const Case cases[] = {
      {"no project: the script's, whatever the option", script_loaded, PATH_PS, true, false, script},
      {"no project and no script: the application's", none_loaded, PATH_FULL, false, false, app},
      {"project, PATH_SP: the script's", project_loaded, PATH_SP, true, true, script},
      {"project, PATH_SP, no script folder: the project's", project_loaded, PATH_SP, false, true, project},
      {"project, PATH_PS: the project's even with a script folder", project_loaded, PATH_PS, true, true, project},
      {"project, PATH_QOR: the application's", project_loaded, PATH_QOR, true, true, app},
      {"project, PATH_FULL: none", project_loaded, PATH_FULL, true, true, none},
      {"project without a folder, PATH_PS: none", project_loaded, PATH_PS, true, false, none},
  };
  // The default pair is not reset between cases, so an expected 0:0 also shows that the call
  // clears an older choice: the PATH_FULL case starts with the application's folder left by the
  // PATH_QOR case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadedState = c.loaded;
    options.defPathNames = c.option;
    AppVRefNum = app.vRefNum;
    AppDirID = app.dirID;
    projectVRefNum = c.projectSet ? project.vRefNum : 0;
    projectDirID = c.projectSet ? project.dirID : 0;
    // The script's folder travels in two halves, the directory through this global and the volume
    // as the argument, so the global has to be written before the call.
    scriptDefaultDirID = c.scriptSet ? script.dirID : 0;
    SetDefaultPath(c.scriptSet ? script.vRefNum : 0);
    EXPECT_EQ(scriptDefaultVRefNum, c.scriptSet ? script.vRefNum : 0);
    EXPECT_EQ(Default(), c.expected);
    if (c.expected.vRefNum != 0) {
      Folder fileSystem;
      HGetVol(nullptr, &fileSystem.vRefNum, &fileSystem.dirID);
      EXPECT_EQ(fileSystem, c.expected) << "the file system's default folder too";
    }
  }
}

TEST_F(DefaultPath, AVolumeAloneKeepsTheFolderItsCallerSet) {
  // Only the volume is passed, and scriptDefaultDirID is not set here; the directory written to
  // defaultProjectDir beforehand has to survive the call.
  defaultProjectDir = script.dirID;
  SetDefaultPath(script.vRefNum);
  EXPECT_EQ(Default(), script);
  Folder fileSystem;
  HGetVol(nullptr, &fileSystem.vRefNum, &fileSystem.dirID);
  EXPECT_EQ(fileSystem, script);
}

}  // namespace
