// The autoload record: written with the kind byte and two designations,
// grown and never shrunk, turned off by the kind byte alone, and matched
// against the loaded file only for the same kind.
#include "shell/scripts/Autoload.h"

#include <cstring>

#include "script/read/ScriptFiles.h"
#include "shell/ShellFixture.h"
#include "shell/startup/SettingsFile.h"

namespace {

// Writes autoload records through SetCurrentAutoload and TurnOffAutoload, then reads them back as
// raw bytes. SetUp puts a real exp.txt on disk and makes it the current script file. Each test
// must open a settings file and choose loadedState itself. CurrentIsAutoload answers 1 for a
// match, 0 for a record of something else and -1 when autoload is off.
struct AutoloadTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    WriteFile(appDir + "/exp.txt", "x");
    ConfigFile = FileRec{};
    std::snprintf(ConfigFile.name, sizeof ConfigFile.name, "exp.txt");
    ConfigFile.vRefNum = appVRefNum;
    ConfigFile.parID = appDirID;
  }
  void TearDown() override {
    loadedState = none_loaded;
    ProjectFile = FileRec{};
    ConfigFile = FileRec{};
    ShellTest::TearDown();
  }
  void OpenSettings(const std::string& text) {
    const std::string path = appDir + "/settings";
    // Empty text makes a settings file with no record in it at all.
    if (text.empty()) {
      CreateResFilePath(path.c_str());
    } else {
      WriteResources(path, text);
    }
    SettingsResource = OpenResFilePath(path.c_str(), fsRdWrPerm);
    ASSERT_GT(SettingsResource, 0);
  }
  std::string Record() {
    UseResFile(SettingsResource);
    Handle h = Get1Resource(kAutoloadType, 0);
    if (!h) return "(none)";
    // Copied by length, since the record has zero bytes inside, and copied before the handle is
    // released.
    std::string bytes(*h, static_cast<size_t>(GetHandleSize(h)));
    ReleaseResource(h);
    return bytes;
  }
};

TEST_F(AutoloadTest, RecordIsGrownNeverShrunkAndMatchedByKind) {
  // Two hundred zero digits make 100 zero bytes, so the record exists but its kind byte says off.
  OpenSettings("resource 'auto' 0 \"\"\n  hex " + std::string(200, '0') + "\nend\n");  // 100 bytes
  EXPECT_EQ(CurrentIsAutoload(), -1);
  loadedState = script_loaded;
  ASSERT_EQ(SetCurrentAutoload(), 0);
  std::string bytes = Record();
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_EQ(bytes[0], 1);
  const std::string first = bytes.c_str() + 1;
  // The layout is the kind byte, the first string, its zero byte, then the second string. A first
  // string of 10 characters would put the second at offset 12.
  const std::string second = bytes.c_str() + 2 + first.size();
  EXPECT_NE(first.find("exp.txt"), std::string::npos);
  EXPECT_NE(second.find("exp.txt"), std::string::npos);
  EXPECT_EQ(CurrentIsAutoload(), 1);

  // A script record while a project of the same name is loaded.
  ProjectFile = ConfigFile;
  loadedState = project_loaded;
  EXPECT_EQ(CurrentIsAutoload(), 0);

  loadedState = script_loaded;
  ASSERT_EQ(TurnOffAutoload(), 0);
  bytes = Record();
  EXPECT_EQ(bytes.size(), 100u);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes.c_str() + 1, first);  // only the kind byte changes
  EXPECT_EQ(CurrentIsAutoload(), -1);
  loadedState = none_loaded;
  EXPECT_EQ(SetCurrentAutoload(), -1);
}

TEST_F(AutoloadTest, FirstRecordIsMadeAfterTheMissingResourceIsReported) {
  OpenSettings("");
  loadedState = script_loaded;
  ASSERT_EQ(SetCurrentAutoload(), 0);
  EXPECT_EQ(messages.count(), 1u);
  const std::string bytes = Record();
  // The kind byte and two empty strings would take 3 bytes, so more than 3 means something was
  // written as a designation.
  ASSERT_GT(bytes.size(), 3u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes.back(), '\0');
  EXPECT_EQ(CurrentIsAutoload(), 1);
}

TEST_F(AutoloadTest, TurningOffWithoutARecordChangesNothing) {
  OpenSettings("");
  UseResFile(SettingsResource);
  // Having nothing to turn off still counts as success: the missing resource is reported once and
  // no record is made.
  EXPECT_EQ(TurnOffAutoload(), 0);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(Record(), "(none)");
}

}  // namespace
