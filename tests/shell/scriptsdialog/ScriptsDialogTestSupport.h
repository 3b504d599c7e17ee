// A project of scripts on a headless desktop for the scripts dialog's
// tests, and the dialog driven by clicks: each step posts its input once
// the input before it was delivered.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "ForkReader.h"
#include "platform/dialogs/ItemPoints.h"
#include "platform/events/InputDriver.h"
#include "platform/files/FileChooser.h"
#include "platform/lists/List.h"
#include "platform/time/Clock.h"
#include "script/model/ScriptStrings.h"
#include "shell/ShellFixture.h"
#include "shell/scripts/Autoload.h"
#include "shell/scripts/ExperimentList.h"
#include "shell/scripts/ExperimentMenu.h"
#include "shell/scripts/ProjectScripts.h"
#include "shell/scripts/ScriptsDialog.h"
#include "shell/startup/DefaultPaths.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/dialogs/KeyFilter.h"

struct ScriptsDialogTest : ShellTest {
  using Step = std::function<void(DialogPtr)>;

  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    input = std::make_unique<InputDriver>();
    projectPath = appDir + "/project";
    CreateResFilePath(projectPath.c_str());
    HomeResource = OpenResFilePath(projectPath.c_str(), fsRdWrPerm);
    ASSERT_GT(HomeResource, 0);
    opened.push_back(HomeResource);
    UseResFile(HomeResource);
    loadedState = project_loaded;
    defaultVRefNum = appVRefNum;
    defaultProjectDir = appDirID;
    ProjectFile = FileRec{};
    std::snprintf(ProjectFile.name, sizeof ProjectFile.name, "project");
    ProjectFile.vRefNum = appVRefNum;
    ProjectFile.parID = appDirID;
    ForgetExList();
    SetFileChooser(&chooser);
    scriptsdialog_test::SetPassHook([this](DialogPtr dial, short hit) { Pass(dial, hit); });
  }
  void TearDown() override {
    scriptsdialog_test::SetPassHook(nullptr);
    SetFileChooser(nullptr);
    ForgetExList();
    input.reset();
    // The next test's clock starts again near the last key's time, so its
    // typing would go on from this test's.
    listTypeCount = 0;
    listType[0] = 0;
    lastTypeTime = 0;
    ShellTest::TearDown();
  }

  // An empty project file in place of the one there was.
  void FreshProject() {
    ForgetExList();
    CloseResFile(HomeResource);
    opened.erase(std::find(opened.begin(), opened.end(), HomeResource));
    std::filesystem::remove(projectPath);
    CreateResFilePath(projectPath.c_str());
    HomeResource = OpenResFilePath(projectPath.c_str(), fsRdWrPerm);
    opened.push_back(HomeResource);
    UseResFile(HomeResource);
  }
  // A script file `name` whose experiments entry lists `experiments`.
  FileRec Script(const std::string& name, const std::string& experiments) {
    WriteFile(appDir + "/" + name, std::string(ScriptKeyword(__ZYMTag)) + " " + ScriptGlobalString(sc_Version) +
                                       "\rExperiments:: " + experiments + "\r");
    FileRec file{};
    std::snprintf(file.name, sizeof file.name, "%s", name.c_str());
    file.vRefNum = appVRefNum;
    file.parID = appDirID;
    return file;
  }
  SInt16 AddScript(const std::string& name, const std::string& experiments) {
    FileRec file = Script(name, experiments);
    return NewAddConfig(&file, 1);
  }
  FSSpec Spec(const std::string& name) {
    FSSpec spec{};
    EXPECT_EQ(FSPathMakeFSSpec(appDir + "/" + name, &spec), noErr);
    return spec;
  }
  void SetStartup(SInt16 id) {
    Handle h = NewHandleClear(2);
    (*h)[0] = static_cast<char>(id >> 8);
    (*h)[1] = static_cast<char>(id);
    AddResource(h, 'stup', 0, PStr("Startup script"));
    UpdateResFile(HomeResource);
  }
  StoredResources Stored() { return ReadStoredResources(projectPath); }

  // Runs the dialog through `steps`; each must post input (the last one
  // the click that ends it).
  short Run(std::deque<Step> steps, short reinit = 0, short allowChange = 0) {
    pending = std::move(steps);
    const short result = DoScriptsDialog(reinit, allowChange);
    EXPECT_TRUE(pending.empty()) << "every step was taken";
    pending.clear();
    return result;
  }
  void Pass(DialogPtr dial, short) {
    if (input->Pending() || pending.empty()) return;
    Step step = std::move(pending.front());
    pending.pop_front();
    step(dial);
  }

  Point Global(DialogPtr dial, Point local) {
    return GlobalPoint(dial, local);
  }
  void ClickItem(DialogPtr dial, short item) { input->Click(ItemCentre(dial, item), 0, TickCount() + 2, 1); }
  // A click on `row` of list item `item`, `h` pixels from the window's
  // left edge; twice for a double click.
  void ClickRow(DialogPtr dial, short item, short row, short h, int times = 1) {
    ListHandle list = GetDialogList(dial, item);
    ASSERT_NE(list, nullptr);
    Rect r{};
    LRect(&r, Cell{row, 0}, list);
    const Point p = Global(dial, Point{static_cast<short>((r.top + r.bottom) / 2), h});
    // A double click starts clear of the click before, which would pair with it.
    const UInt32 start = TickCount() + (times > 1 ? GetDblTime() + 2 : 2);
    for (int i = 0; i < times; ++i) input->Click(p, 0, start + 4 * static_cast<UInt32>(i), 1);
  }
  std::string Row(DialogPtr dial, short item, short row) {
    char buffer[400];
    int16_t len = sizeof buffer;
    LGetCell(buffer, &len, Cell{row, 0}, GetDialogList(dial, item));
    return std::string(buffer, static_cast<size_t>(len));
  }
  SInt16 CurrentPosition() {
    Handle h = Get1Resource('CUR#', 401);
    if (!h) return -1;
    const SInt16 v = static_cast<SInt16>((static_cast<unsigned char>((*h)[0]) << 8) | static_cast<unsigned char>((*h)[1]));
    ReleaseResource(h);
    return v;
  }

  std::unique_ptr<InputDriver> input;
  ScriptedFileChooser chooser;
  std::string projectPath;
  std::deque<Step> pending;
};

// Mark column and name column of the dialog's lists (pixels from the
// window's left edge).
constexpr short kOnMarks = 24;
constexpr short kOnName = 120;
