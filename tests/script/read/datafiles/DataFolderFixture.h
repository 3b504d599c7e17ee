// Tests of data files named by scripts: a folder of the test's own (with a
// "data" folder inside) is the script's folder and the default folder, and
// the data-file cache is emptied after each test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundations/files/FileRec.h"
#include "platform/files/Catalog.h"
#include "platform/files/FileSpec.h"
#include "platform/files/Files.h"
#include "script/read/DataFiles.h"
#include "shell/startup/DefaultPaths.h"

template <class Base>
struct WithDataFolder : Base {
  std::string dir;
  SInt16 savedVRefNum = 0;
  SInt32 savedDir = 0;
  std::string savedScriptPath;

  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped() || this->HasFatalFailure()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-datafolder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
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
    Base::TearDown();
    if (dir.empty()) return;
    defaultVRefNum = savedVRefNum;
    defaultProjectDir = savedDir;
    if (savedVRefNum) SetDefaultPath(savedVRefNum);
    std::strcpy(g_ScriptPath, savedScriptPath.c_str());
    std::error_code ec;
    // A test may have made the data folder unreadable.
    std::filesystem::permissions(dir + "/data", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << bytes;
  }
  FSSpec Spec(const std::string& name) {
    FSSpec spec;
    EXPECT_EQ(FSPathMakeFSSpec(dir + "/" + name, &spec), noErr);
    return spec;
  }
  // Moves the file's modification date on, as an edit would.
  void Touch(const std::string& name) {
    FSSpec spec = Spec(name);
    CatInfo info;
    ASSERT_EQ(FSpGetCatInfo(&spec, &info), noErr);
    ASSERT_EQ(FSpSetModDate(&spec, info.modDate + 10), noErr);
  }
};
