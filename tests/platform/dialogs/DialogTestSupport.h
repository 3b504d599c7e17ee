// A fresh desktop for each dialog test (default screens, virtual clock,
// empty queue and window list) with the fixture descriptions compiled by
// the project's resource compiler and opened, and a scripted input driver.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/Control.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/files/ForkIO.h"
#include "platform/events/InputDriver.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/system/Beep.h"
#include "platform/time/Clock.h"
#include "platform/windows/Window.h"

// Compiles the dialog resources once per suite into a temporary directory, then opens the result
// anew for each test on a reset desktop. Dialogs made through Open are recorded in a list that
// TearDown disposes before it closes the resource file; a test that makes a dialog by other means
// adds it to that list itself. The helpers read items back as rectangles, strings or
// black-and-white pixels, and schedule clicks and keys relative to the current tick.
extern char** environ;

struct PStr {
  Str255 s;
  explicit PStr(const char* c) {
    s[0] = static_cast<unsigned char>(std::strlen(c));
    // Copies as many bytes as the length byte says, not strlen, so even a text over 255 characters
    // stays within the Str255.
    std::memcpy(s + 1, c, s[0]);
  }
  // Points into this object, so a temporary PStr serves only for the call it is passed to.
  operator ConstStr255Param() const { return s; }
};

inline std::string FromP(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Virtual key codes used by the tests.
enum : UInt8 { kKeyReturn = 36, kKeyEnter = 76, kKeyEscape = 53, kKeyPeriod = 47, kKeyX = 7 };

class DialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mentova-dlg-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string must be writable and is read only
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::string tool = std::string(MENTOVA_BUILD_DIR) + "/tools/rescomp/rescomp";
    std::string out = dir_ + "/dialogs.rsrc";
    std::string in = std::string(MENTOVA_TEST_FIXTURES) + "/dialogs.r";
    // Holds bare pointers into the strings above, which must outlive the spawn; the closing null
    // ends the list.
    std::vector<char*> argv = {tool.data(), const_cast<char*>("-o"), out.data(), in.data(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A tool killed by a signal has no valid exit status, hence both conditions.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fixtures do not compile";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  void SetUp() override {
    clock_test::UseVirtualClock();
    ResetEventState();
    SetVirtualScreens(DefaultVirtualScreens());
    InitWindows();
    InitDialogs(nullptr);
    beep_test::ClearBeeps();
    ref_ = OpenResFilePath((dir_ + "/dialogs.rsrc").c_str(), fsRdPerm);
    ASSERT_GT(ref_, 0);
  }

  void TearDown() override {
    memory_test::FailNthAllocation(0);
    for (DialogPtr d : made_)
      if (IsDialogWindow(d)) DisposeDialog(d);
    CloseResFile(ref_);
    ResetEventState();
    clock_test::UseRealClock();
  }

  DialogPtr Open(int16_t id = 128) {
    DialogPtr d = GetNewDialog(id, nullptr, kFirstWindowOfClass);
    if (d) made_.push_back(d);
    return d;
  }

  static Rect ItemRect(DialogPtr d, int16_t item) {
    Rect r{};
    GetDialogItem(d, item, nullptr, nullptr, &r);
    return r;
  }

  static std::string ItemString(DialogPtr d, int16_t item) {
    Handle h = nullptr;
    GetDialogItem(d, item, nullptr, &h, nullptr);
    Str255 s;
    GetDialogItemText(h, s);
    return FromP(s);
  }

  // The global point at the middle of an item.
  static Point Middle(DialogPtr d, int16_t item) {
    Rect r = ItemRect(d, item);
    Point p{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
    // LocalToGlobal converts from the current port, so the dialog must be made current first, and
    // it stays current afterwards. Item 1 of template 128 has its middle at local (170, 340),
    // which becomes (230, 420) with the content at (60, 80).
    SetPort(d);
    LocalToGlobal(&p);
    return p;
  }

  // Takes global coordinates, h first.
  static bool BlackAt(int16_t h, int16_t v) {
    RGBColor c = GetPixelRGB(&qd.screenBits, h, v);
    return c.red == 0 && c.green == 0 && c.blue == 0;
  }

  // The pixels of a global rectangle, row by row, as black or not.
  static std::vector<bool> Pixels(const Rect& r) {
    std::vector<bool> out;
    for (int16_t v = r.top; v < r.bottom; ++v)
      for (int16_t h = r.left; h < r.right; ++h) out.push_back(BlackAt(h, v));
    return out;
  }

  // A click at a global point `after` ticks from now.
  void ClickAt(Point where, UInt32 after = 2) { input_.Click(where, 0, TickCount() + after, 1); }
  void Key(UInt8 code, EventModifiers mods = 0, UInt32 after = 2) {
    input_.PressKey(code, mods, TickCount() + after, 1);
  }

  // Shared by the tests of a suite, and inline so that several sources can include this header.
  static inline std::string dir_;
  SInt16 ref_ = 0;
  std::vector<DialogPtr> made_;
  InputDriver input_;
};
