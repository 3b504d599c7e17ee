// A temporary directory under /tmp mounted as the volume "Disk" for the
// length of one test, with helpers to lay out files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Gives each test an empty directory of its own, mounted as a volume, and removes both afterwards.
// Dir, Write, Read and Exists reach the directory through the standard library, while Spec and
// FolderOf go through the file layer under test, so one side can check the other. A derived
// fixture that overrides SetUp or TearDown must call the one here, and SetUp first, because root
// and vol are set by it.
struct TempVolume : ::testing::Test {
  std::string root;
  SInt16 vol = 0;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-files-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards pattern holds the real path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    ASSERT_EQ(MountVolume("Disk", root, &vol), noErr);
  }
  void TearDown() override {
    // This setting outlives the fixture object and would otherwise carry over into the next test.
    files_test::SetExtendedAttributesUnsupported(false);
    UnmountVolume(vol);
    std::filesystem::remove_all(root);
  }

  std::string At(const std::string& rel) const { return rel.empty() ? root : root + "/" + rel; }
  void Dir(const std::string& rel) const { std::filesystem::create_directories(At(rel)); }
  void Write(const std::string& rel, const std::string& bytes) const {
    std::ofstream(At(rel), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(At(rel), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) const {
    std::error_code ec;
    // The link itself is examined, so a link whose target is gone still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(At(rel), ec));
  }
  SInt32 FolderOf(const std::string& rel) const {
    SInt16 v = 0;
    SInt32 id = 0;
    EXPECT_EQ(GetPOSIXFolderID(At(rel), &v, &id), noErr) << rel;
    EXPECT_EQ(v, vol);
    return id;
  }
  // A designation made from a colon path, expecting `want`.
  FSSpec Spec(const std::string& macPath, OSErr want = noErr, SInt32 dirID = fsRtDirID) const {
    FSSpec spec;
    // EXPECT and not ASSERT, since ASSERT can only be used in functions that return void.
    EXPECT_EQ(MakeFSSpecFromPath(vol, dirID, macPath, &spec), want) << macPath;
    return spec;
  }
  static std::string Name(const FSSpec& spec) { return PStringToString(spec.name); }
};
