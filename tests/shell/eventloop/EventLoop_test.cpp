// One pass of the event loop: shell requests wait for a plain pass,
// Command-keys in modal passes, the replayed click, the loop's own keys,
// idle order, autosave after a failure, and a quit a window refuses.
#include "shell/events/EventLoop.h"

#include <string>
#include <vector>

#include "foundations/messages/WindowRegistry.h"
#include "platform/events/InputDriver.h"
#include "platform/menus/MenuBar.h"
#include "script/read/ScriptFiles.h"
#include "shell/events/BackgroundTasks.h"
#include "shell/menus/Menus.h"
#include "shell/scripts/ScriptsAndProjects.h"
#include "shell/ShellFixture.h"
#include "shell/startup/Startup.h"

namespace {

std::vector<std::string> seen;

short RecordEvent(WindowPtr window, EventRecord* event) {
  if (event->what != mouseDown && event->what != keyDown) return 0;
  char text[64];
  std::snprintf(text, sizeof text, "%s what %d message %lu", GetWRefCon(window) == 1 ? "back" : "front", event->what,
                static_cast<unsigned long>(event->message & 0xFFFF));
  seen.push_back(text);
  return 7;
}
void RecordIdle(WindowPtr) { seen.push_back("idle"); }
short RecordTask(void* name, void*) {
  seen.push_back(static_cast<const char*>(name));
  return 1;
}

struct LoopTest : ShellTest {
  std::vector<WindowPtr> windows;
  std::vector<std::unique_ptr<WindowProcRec>> recs;
  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    StartDesktop();
    seen.clear();
    changeToThisExperiment = 0;
    CurrentInChange = 0;
    startingUp = 0;
    looplooploop = 1;
    shell_test::ResetBackgroundTasks();
  }
  void TearDown() override {
    for (WindowPtr w : windows) {
      DeregisterWindow(w);
      DisposeWindow(w);
    }
    shell_test::ResetBackgroundTasks();
    EventPending = nullptr;
    startingUp = 1;
    CurrentInChange = 0;
    ShellTest::TearDown();
  }
  // A window at `top`, left 20 (refCon `tag`), with a record of procedures.
  WindowPtr Window(int16_t top, int32_t tag) {
    const Rect bounds{top, 20, static_cast<int16_t>(top + 100), 220};
    WindowPtr w = NewCWindow(nullptr, &bounds, PStr("w"), true, documentProc, kFirstWindowOfClass, true, tag);
    auto rec = std::make_unique<WindowProcRec>();
    rec->EventProc = RecordEvent;
    RegisterWindow(w, rec.get());
    recs.push_back(std::move(rec));
    windows.push_back(w);
    return w;
  }
  // Passes until the queue is empty, and one more.
  void Drain(short moveableModal = 0) {
    for (int i = 0; i < 10 && EventQueueLength() > 0; ++i) RealMainEvent(1, moveableModal, 0);
  }
  static void PostKey(UInt8 code, char ch, EventModifiers mods) {
    EventRecord e{};
    e.what = keyDown;
    e.message = (static_cast<UInt32>(code) << 8) | static_cast<unsigned char>(ch);
    e.modifiers = mods;
    PostEventRecord(e);
  }
};

TEST_F(LoopTest, ShellRequestWaitsForAPlainPass) {
  changeToThisExperiment = 3;
  RealMainEvent(1, 1, 0);
  RealMainEvent(0, -1, 0);
  EXPECT_EQ(CurrentInChange, 0);
  EXPECT_EQ(changeToThisExperiment, 3);
  RealMainEvent(0, 0, 0);
  EXPECT_EQ(CurrentInChange, 3);
  EXPECT_EQ(changeToThisExperiment, 0);
}

TEST_F(LoopTest, UnknownShellRequestIsAnAssertionAndIsCleared) {
  changeToThisExperiment = -9;
  RealMainEvent(0, 0, 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("!changeToThisExperiment"), std::string::npos) << messages.last().text;
  EXPECT_EQ(changeToThisExperiment, 0);
}

TEST_F(LoopTest, CommandQReachesTheDialogInAModalPassAndTheMenusOtherwise) {
  SetUpMenus();
  Window(60, 0);
  struct Case {
    short moveableModal;
    short result;
    size_t delivered;
  };
  // With -1 the key goes to the menus, which the modal pass has grayed: no Quit.
  const Case cases[] = {{1, 7, 1}, {-1, 1, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    seen.clear();
    PostKey(12, 'q', cmdKey);
    short result = 1;
    for (int i = 0; i < 5 && EventQueueLength() > 0; ++i) result = RealMainEvent(1, c.moveableModal, 0);
    EXPECT_EQ(result, c.result) << c.moveableModal;
    EXPECT_EQ(seen.size(), c.delivered) << c.moveableModal;
  }
}

TEST_F(LoopTest, CommandKeysAreIgnoredWhileStartingUp) {
  SetUpMenus();
  Window(60, 0);
  startingUp = 1;
  PostKey(12, 'q', cmdKey);
  short result = 0;
  for (int i = 0; i < 5 && EventQueueLength() > 0; ++i) result = RealMainEvent(1, 0, 0);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(seen.empty());
}

TEST_F(LoopTest, ClickOnABackWindowIsReplayedAtTheNextNullEventWithExtraClick) {
  for (short extra : {1, 0}) {
    seen.clear();
    options.extraClick = extra;
    WindowPtr back = Window(200, 1);
    WindowPtr front = Window(40, 2);
    ASSERT_EQ(FrontWindow(), front);
    InputDriver input;
    input.Click(Point{250, 100});
    for (int i = 0; i < 10; ++i) RealMainEvent(1, 0, 0);
    EXPECT_EQ(FrontWindow(), back);
    if (extra) {
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_EQ(seen[0], "back what 1 message 1");
    } else {
      EXPECT_TRUE(seen.empty());
    }
  }
}

TEST_F(LoopTest, PendingClickOfAClosedWindowIsDropped) {
  options.extraClick = 1;
  WindowPtr back = Window(200, 1);
  Window(40, 2);
  InputDriver input;
  input.Click(Point{250, 100});
  for (int i = 0; i < 10 && !EventPending; ++i) RealMainEvent(0, 0, 0);
  ASSERT_EQ(EventPending, back);
  DeregisterWindow(back);
  DisposeWindow(back);
  windows.erase(windows.begin());
  // Dropped at the next null event, after the window events the closing made.
  for (int i = 0; i < 5; ++i) RealMainEvent(1, 0, 0);
  EXPECT_EQ(EventPending, nullptr);
  EXPECT_TRUE(seen.empty());
}

TEST_F(LoopTest, F15RingsAndOtherLoopKeys) {
  Window(60, 0);
  PostKey(kF15KeyCode, 0x10, 0);
  Drain();
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "You rang??");
  EXPECT_EQ(messages.last().header, "MsgPrint");
  EXPECT_EQ(messages.last().icon, 11);
  EXPECT_TRUE(seen.empty()) << "the window does not get it";
  // In a modal pass F15 is only a key of the front window.
  messages.clear();
  PostKey(kF15KeyCode, 0x10, 0);
  Drain(1);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LoopTest, EarlyTasksRunBeforeTheWindowsIdleInTheOrderAdded) {
  WindowPtr w = Window(60, 0);
  recs.back()->NeedTimeProc = RecordIdle;
  (void)w;
  AddBackgroundTask(RecordTask, const_cast<char*>("late"), nullptr, 0);
  AddBackgroundTask(RecordTask, const_cast<char*>("early1"), nullptr, -1);
  AddBackgroundTask(RecordTask, const_cast<char*>("early2"), nullptr, -3);
  while (EventQueueLength() > 0) GetNextEvent(everyEvent, nullptr);
  seen.clear();
  for (int i = 0; i < 5 && seen.empty(); ++i) RealMainEvent(1, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"early1", "early2", "idle", "late"}));
}

// A window that refuses to close the first time it is asked.
int closeAsks = 0;
short RefuseOnce(WindowPtr) { return ++closeAsks > 1 ? 1 : 0; }
int passes = 0;
short QuitSoon(void*, void*) {
  if (++passes == 2 || passes == 6) looplooploop = 0;  // a quit, then a second one
  return 1;
}

TEST_F(LoopTest, WindowThatRefusesToCloseKeepsTheLoopGoing) {
  Window(60, 0);
  recs.back()->CloseProc = RefuseOnce;
  closeAsks = 0;
  passes = 0;
  AddBackgroundTask(QuitSoon, nullptr, nullptr, 0);
  MentovaMainLoop();
  EXPECT_EQ(closeAsks, 2);
  EXPECT_GE(passes, 6) << "the loop went on after the refused quit";
}

TEST_F(LoopTest, FailedAutosaveWaitsForTheScriptToChange) {
  const std::string script =
      std::string("#Mentova Script ") + GlobalString(sc_Version) + "\rEntry: X\rExperiments:: E\rE:: x\r";
  WriteFile(appDir + "/exp.txt", script);
  FileRec rec{};
  ASSERT_EQ(Str2FileRec(&rec, "exp.txt"), noErr);
  ASSERT_EQ(OpenAScript(&rec), 1);
  // The file cannot be written: a folder stands in its place.
  std::filesystem::remove(appDir + "/exp.txt");
  std::filesystem::create_directory(appDir + "/exp.txt");
  CurrentInChange = 1;
  options.autoSave = 1;
  configDirty = 1;
  RealMainEvent(1, 0, 0);
  const size_t reports = messages.count();
  EXPECT_GE(reports, 1u) << "the failed save is reported";
  EXPECT_EQ(configDirty, 1);
  for (int i = 0; i < 3; ++i) RealMainEvent(1, 0, 0);
  EXPECT_EQ(messages.count(), reports) << "not retried while nothing changed";
  ++scriptGeneralVersion;
  RealMainEvent(1, 0, 0);
  EXPECT_GT(messages.count(), reports) << "tried again after a change";
  // The changes are given up: a close that tried the save again would keep
  // the script loaded for the next test.
  configDirty = 0;
  EXPECT_EQ(CloseScriptOrProject(0), 1);
}

}  // namespace
