// A new project file: its type and creator, 'OPTN' 0 copied from the
// default options, 'CUR#' 401 = 0; over an existing file, a write that
// fails part-way leaves the old file as it was.
#include "shell/scripts/ProjectCreation.h"

#include <cstring>

#include "foundations/files/SafeSave.h"
#include "platform/files/FinderInfo.h"
#include "shell/ShellFixture.h"

namespace {

// Checks WriteNewProjectFile from both sides: what a finished project holds, and what is left on
// disk when writing fails. The first test reopens the file through resource calls and compares it
// with the application's own defaults. The second arms a write failure, which TearDown disarms so
// that it cannot reach a later test.
struct ProjectCreationTest : ShellTest {
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
  }
  void TearDown() override {
    safe_save_test::FailNthWrite(0);
    ShellTest::TearDown();
  }
  FileRec InApp(const char* name) const {
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "%s", name);
    rec.vRefNum = appVRefNum;
    rec.parID = appDirID;
    return rec;
  }
  // Takes the length from the handle, so zero bytes inside the data are compared too.
  static std::string Bytes(Handle h) { return h ? std::string(*h, static_cast<size_t>(GetHandleSize(h))) : "(none)"; }
  static std::string Name(Handle h) {
    SInt16 id;
    ResType type;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
  }
};

TEST_F(ProjectCreationTest, NewProjectHoldsTheDefaultOptionsAndPositionZero) {
  FileRec file = InApp("My Project");
  ASSERT_EQ(WriteNewProjectFile(&file), noErr);
  FInfo info;
  ASSERT_EQ(GetPOSIXFinderInfo(appDir + "/My Project", &info), noErr);
  EXPECT_EQ(info.fdType, static_cast<OSType>('SETS'));
  EXPECT_EQ(info.fdCreator, static_cast<OSType>('vlmr'));

  UseResFile(ApplicationResource);
  // GetResource searches from the current file onwards, so the application is made current first.
  // The Get1Resource calls below look in the project file alone.
  const std::string defaults = Bytes(GetResource('OPTN', 128));
  const SInt16 ref = OpenResFilePath((appDir + "/My Project").c_str(), fsRdPerm);
  ASSERT_GT(ref, 0);
  opened.push_back(ref);
  UseResFile(ref);
  Handle options0 = Get1Resource('OPTN', 0);
  Handle current = Get1Resource('CUR#', 401);
  ASSERT_NE(options0, nullptr);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(Bytes(options0), defaults);
  EXPECT_EQ(Name(options0), "Options");
  // Two zero bytes are the 16-bit position 0.
  EXPECT_EQ(Bytes(current), std::string(2, '\0'));
  EXPECT_EQ(Name(current), "Current Experiment In Menu");
  EXPECT_EQ(Count1Types(), 2);
  // Nothing is left beside it.
  int files = 0;
  // Names starting with a dot are not counted, so the project itself must be the one visible file.
  for (const auto& e : std::filesystem::directory_iterator(appDir)) files += e.path().filename().string()[0] != '.';
  EXPECT_EQ(files, 1);
}

TEST_F(ProjectCreationTest, FailingWriteOverAnExistingFileKeepsTheOldFile) {
  const std::string old = "old project bytes";
  WriteFile(appDir + "/Old", old);
  FileRec file = InApp("Old");
  // The first and then the second write fails, so the old bytes are checked after a failure at
  // either stage.
  for (int n = 1; n <= 2; ++n) {
    safe_save_test::FailNthWrite(n);
    EXPECT_NE(WriteNewProjectFile(&file), noErr) << n;
    EXPECT_EQ(ReadFile(appDir + "/Old"), old) << n;
  }
  safe_save_test::FailNthWrite(0);
  ASSERT_EQ(WriteNewProjectFile(&file), noErr);
  EXPECT_NE(ReadFile(appDir + "/Old"), old);
}

}  // namespace
