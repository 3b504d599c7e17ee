// The about box's and the easter eggs' tests: the shell's fixture with the
// application's resources, a headless desktop on a screen of a chosen
// depth, the headless audio, and a look at the screen (or a hand in the
// input) at a given tick while a show runs its own loop.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// memcpy first: the shell fixture uses it.
#include "../ShellFixture.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/events/EventSource.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/Palette.h"
#include "platform/screen/Screen.h"
#include "platform/sound/channels/SoundManager.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "platform/system/Beep.h"
#include "shell/about/AboutBox.h"
#include "shell/about/QorAnimation.h"
#include "shell/menus/MenuEnabling.h"

// Runs `action` once, the first time the event service asks for input at
// or after `tick` (shows poll for keys in their loops).
class AtTick : public EventSource {
 public:
  AtTick(UInt32 tick, std::function<void()> action) : tick_(tick), action_(std::move(action)) {
    AddEventSource(this);
  }
  ~AtTick() override { RemoveEventSource(this); }
  AtTick(const AtTick&) = delete;
  AtTick& operator=(const AtTick&) = delete;
  void Poll() override {
    if (done_ || TickCount() < tick_) return;
    done_ = true;
    action_();
  }
  std::optional<UInt32> NextDueTick() const override {
    if (done_) return std::nullopt;
    return tick_;
  }
  bool done() const { return done_; }
  void At(UInt32 tick) { tick_ = tick; }

 private:
  UInt32 tick_;
  std::function<void()> action_;
  bool done_ = false;
};

class AboutTest : public ShellTest {
 protected:
  static constexpr Rect kScreen{0, 0, 768, 1024};

  void SetUp() override {
    ShellTest::SetUp();
    LoadApplication();
    UseDepth(32);
    InitDialogs(nullptr);
    audio_test::UseHeadlessAudio();
    snd_test::ClearChannelRecords();
    beep_test::ClearBeeps();
    menusGrayed = 0;
    options.safetyLevel = 3;
  }
  void TearDown() override {
    if (aboutOpen) CloseSplash(GetDialogWindow(aboutOpen));
    if (splash) CloseSplash(GetDialogWindow(splash));
    menusGrayed = 0;
    palette_test::ForgetPalettes();
    ShellTest::TearDown();
  }

  static void UseDepth(short depth) {
    SetVirtualScreens({VirtualScreen{kScreen, depth}});
    InitWindows();
    FillVelmarEnvFromSystem();
  }

  static int VisibleWindows() {
    int n = 0;
    for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) n += IsWindowVisible(w) ? 1 : 0;
    return n;
  }
  static Rect ItemBox(DialogPtr dial, short item) {
    short type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dial, item, &type, &h, &r);
    return r;
  }
  static bool Hidden(DialogPtr dial, short item) { return ItemBox(dial, item).left > 8191; }

  // Draws what the event loop would at its next updates.
  static void DrawUpdates() {
    EventRecord e{};
    while (GetNextEvent(updateMask, &e)) {
      auto w = reinterpret_cast<WindowPtr>(e.message);
      WindowProcRec* rec = WindowProcs(w);
      PortSwitch port(w);
      BeginUpdate(w);
      if (rec && rec->UpdateProc)
        rec->UpdateProc(w);
      else if (IsDialogWindow(w))
        UpdateDialog(w, w->visRgn);
      else
        EraseRect(&w->portRect);
      EndUpdate(w);
    }
  }

  // Saves the screen under the build tree's about_shows folder, for a look.
  static void SavePng(const std::string& name) {
    const std::string dir = std::string(MENTOVA_BUILD_DIR) + "/about_shows";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(SaveScreenPNG((dir + "/" + name + ".png").c_str()), noErr);
  }
  static bool QueueEmpty() {
    EventRecord e{};
    return !EventAvail(everyEvent, &e);
  }

  InputDriver input;
};
