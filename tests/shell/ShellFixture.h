// The shell's tests: a fresh temporary home (the preferences folder under
// it) and application folder made the current folder, the application's
// string lists, captured messages, the virtual clock and a headless desktop.
// Resource fixtures are compiled into files of the temporary folders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ResCompiler.h"
#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/constants/AppStringLists.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/files/FileSpec.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/graphics/port/Port.h"
#include "platform/resources/Resources.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"
#include "shell/startup/DefaultPaths.h"
#include "shell/startup/ShellGlobals.h"

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "shell_test_XXXXXX").string();
    root = mkdtemp(templ.data());
    home = root + "/home";
    appDir = root + "/app";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(appDir);
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    prefDir = home + "/.config/Mentova";
    HGetVol(nullptr, &savedVRefNum, &savedDirID);
    savedDefault = {defaultVRefNum, defaultProjectDir, scriptDefaultVRefNum, scriptDefaultDirID};
    ASSERT_EQ(GetPOSIXFolderID(appDir, &appVRefNum, &appDirID), noErr);
    HSetVol(nullptr, appVRefNum, appDirID);
    AppVRefNum = appVRefNum;
    AppDirID = appDirID;
    clock_test::UseVirtualClock();
    ResetEventState();
    savedCur = CurResFile();
  }

  void TearDown() override {
    // The shell's menus stay in the bar for the program's life.
    for (SInt16 id = 299; id <= 306; ++id) {
      if (MenuHandle menu = GetMenuHandle(id)) {
        DeleteMenu(id);
        DisposeMenu(menu);
      }
    }
    if (SettingsResource > 0) CloseResFile(SettingsResource);
    SettingsResource = -1;
    HomeResource = -1;
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) CloseResFile(*it);
    opened.clear();
    if (stringsLoaded) AppStringLists::Unload();
    ApplicationResource = -1;
    options = OptionRecord{};
    loadedState = none_loaded;
    HSetVol(nullptr, savedVRefNum, savedDirID);
    // A loaded script's folder would be where the next test looks for its
    // files, and that folder is removed below.
    defaultVRefNum = savedDefault.vRefNum;
    defaultProjectDir = savedDefault.dirID;
    scriptDefaultVRefNum = savedDefault.scriptVRefNum;
    scriptDefaultDirID = savedDefault.scriptDirID;
    g_ScriptPath[0] = 0;
    ResetEventState();
    clock_test::UseRealClock();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // The application's resource file with its string lists, as the program
  // has them: `ApplicationResource` and current.
  void LoadApplication() {
    ApplicationResource = AppStringLists::Load();
    ASSERT_GT(ApplicationResource, 0) << "the application's resources are built";
    stringsLoaded = true;
    UseResFile(ApplicationResource);
  }

  // A headless desktop with windows and dialogs.
  void StartDesktop() {
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    FillVelmarEnvFromSystem();
  }

  // Compiles `text` into the file at `path`.
  static void WriteResources(const std::string& path, const std::string& text) {
    std::vector<rescomp::CompiledResource> compiled;
    std::vector<std::string> errors;
    ASSERT_TRUE(rescomp::CompileDescription(text, "fixture.r", &compiled, &errors) &&
                rescomp::WriteResourceFile(path, compiled, &errors))
        << (errors.empty() ? "" : errors.front());
  }
  // The same, opened on top of the chain (closed after the test).
  SInt16 OpenResources(const std::string& path, const std::string& text, SInt8 perm = fsRdPerm) {
    WriteResources(path, text);
    const SInt16 ref = OpenResFilePath(path.c_str(), perm);
    EXPECT_GT(ref, 0) << path;
    if (ref > 0) opened.push_back(ref);
    return ref;
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }

  MessageCapture messages;
  std::string root, home, appDir, prefDir;
  SInt16 appVRefNum = 0;
  SInt32 appDirID = 0;
  std::vector<SInt16> opened;

 private:
  SInt16 savedVRefNum = 0;
  SInt32 savedDirID = 0;
  SInt16 savedCur = 0;
  struct {
    SInt16 vRefNum;
    SInt32 dirID;
    SInt16 scriptVRefNum;
    SInt32 scriptDirID;
  } savedDefault{};
  bool stringsLoaded = false;
};

// A length-prefixed copy of a C string.
struct PStr {
  Str255 s;
  explicit PStr(const std::string& c) {
    const size_t n = c.size() < 255 ? c.size() : 255;
    s[0] = static_cast<unsigned char>(n);
    std::memcpy(s + 1, c.data(), n);
  }
  operator ConstStr255Param() const { return s; }
};
