// The fixture tree of the file tests: a temporary directory mounted as the
// volume "Disk" holding Exp:{Scripts{Pics}, Data, Scripts2}, a second one
// mounted as "Other", and a script open from Disk:Exp:Scripts (the default
// folder and the script folder point there).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundations/files/FileRec.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "shell/startup/DefaultPaths.h"

struct FileTree : ::testing::Test {
  std::string disk, other;
  SInt16 diskVol = 0, otherVol = 0;
  SInt32 scriptsDir = 0;

  static std::string TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-filerec-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : "";
  }

  void SetUp() override {
    disk = TempDir();
    other = TempDir();
    ASSERT_FALSE(disk.empty());
    ASSERT_FALSE(other.empty());
    for (const char* dir : {"Exp/Scripts/Pics", "Exp/Data", "Exp/Scripts2"}) {
      std::filesystem::create_directories(disk + "/" + dir);
    }
    ASSERT_EQ(MountVolume("Disk", disk, &diskVol), noErr);
    ASSERT_EQ(MountVolume("Other", other, &otherVol), noErr);
    Write("Exp/Scripts/exp.txt", "Mentova 2\r");
    Write("Exp/Scripts/Pics/a.pict", "");
    Write("Exp/Data/d.txt", "1 2 3\r");
    Write("Exp/Scripts2/s.txt", "");
    std::ofstream(other + "/far.txt") << "far";
    scriptsDir = Folder("Exp/Scripts");
    OpenScriptAt(diskVol, scriptsDir, "exp.txt");
  }

  void TearDown() override {
    defaultVRefNum = 0;
    defaultProjectDir = 0;
    g_ScriptPath[0] = 0;
    UnmountVolume(diskVol);
    UnmountVolume(otherVol);
    std::filesystem::remove_all(disk);
    std::filesystem::remove_all(other);
  }

  // What the shell does when it opens a script.
  void OpenScriptAt(SInt16 vol, SInt32 dir, const char* name) {
    defaultProjectDir = dir;
    SetDefaultPath(vol);
    const FileRec script = Rec(vol, dir, name);
    ASSERT_EQ(SetDefaultURL(&script), noErr);
  }

  void Write(const std::string& rel, const std::string& bytes) const {
    std::ofstream(disk + "/" + rel, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(disk + "/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(disk + "/" + rel); }
  SInt32 Folder(const std::string& rel) const {
    SInt16 v = 0;
    SInt32 id = 0;
    EXPECT_EQ(GetPOSIXFolderID(disk + "/" + rel, &v, &id), noErr) << rel;
    return id;
  }
  static FileRec Rec(SInt16 vol, SInt32 dir, const char* name) {
    FileRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "%s", name);
    rec.vRefNum = vol;
    rec.parID = dir;
    return rec;
  }
  // The full colon path a designation names, for comparing designations.
  static std::string PathOf(const FileRec& rec) {
    FSSpec spec;
    if (FileRecToFSSpec(&rec, &spec) != noErr) return "?";
    std::string path;
    if (FSSpecToColonPath(&spec, &path) != noErr) return "?";
    return path;
  }
};
