// A fresh desktop and home for each test of the file dialogs: a temporary
// folder mounted as the volume "Disk" holding the home folder (with
// Desktop and Documents) that HOME and XDG_CONFIG_HOME point at, default
// screens on the virtual clock, no folder remembered from an earlier
// dialog, and the driver of posted input (ChooserDriver.h).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ChooserDriver.h"
#include "platform/files/Files.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/screen/Screen.h"
#include "platform/text/PascalStrings.h"

class NavigationTest : public ::testing::Test, public ChooserDriver {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-nav-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    Dir("home/Desktop");
    Dir("home/Documents");
    Dir("config");
    Keep("HOME", At("home"));
    Keep("XDG_CONFIG_HOME", At("config"));
    ASSERT_EQ(MountVolume("Disk", root_, &vol_), noErr);
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    navigation_test::ForgetLastFolder();
  }

  void TearDown() override {
    navigation_test::SetWatcher(nullptr);
    ResetEventState();
    clock_test::UseRealClock();
    UnmountVolume(vol_);
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(root_);
  }

  // Sets an environment variable for the test, put back afterwards.
  void Keep(const std::string& name, const std::string& value) {
    const char* old = getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

  std::string At(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  void Dir(const std::string& rel) const { std::filesystem::create_directories(At(rel)); }
  // A file with a Finder type ('TEXT' unless told).
  FSSpec File(const std::string& rel, OSType type = 'TEXT', const std::string& bytes = "") const {
    std::ofstream(At(rel), std::ios::binary) << bytes;
    FSSpec spec;
    EXPECT_EQ(FSPathMakeFSSpec(At(rel), &spec), noErr) << rel;
    FInfo info;
    info.fdType = type;
    info.fdCreator = 'vlmr';
    EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr) << rel;
    return spec;
  }
  // The designation of a folder itself.
  FSSpec Folder(const std::string& rel) const {
    FSSpec spec;
    EXPECT_EQ(FSPathMakeFSSpec(At(rel), &spec), noErr) << rel;
    return spec;
  }
  SInt32 FolderID(const std::string& rel) const {
    SInt16 v = 0;
    SInt32 id = 0;
    EXPECT_EQ(GetPOSIXFolderID(At(rel), &v, &id), noErr) << rel;
    return id;
  }
  static std::string PathOf(const FSSpec& spec) {
    std::string path;
    FSpGetPOSIXPath(&spec, &path);
    return path;
  }

  std::string root_;
  SInt16 vol_ = 0;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
